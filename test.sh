#!/usr/bin/env bash
# Installs what is missing, builds a normal and a sanitizer configuration, and runs the whole suite in both.
set -uo pipefail
cd "$(dirname "$0")"
./setup.sh || exit 1
jobs=$(nproc)
root=$(pwd)

build() { # dir, extra cmake arguments...
  local dir=$1; shift
  cmake -S . -B "$dir" "$@" >/dev/null || return 1
  cmake --build "$dir" -j"$jobs" || return 1
}

build build -DCMAKE_BUILD_TYPE=RelWithDebInfo || { echo "test.sh: the normal build failed"; exit 1; }
build build-asan -DCMAKE_BUILD_TYPE=Debug -DVIZ_SANITIZE=ON || { echo "test.sh: the sanitizer build failed"; exit 1; }

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:strict_string_checks=1"
export LSAN_OPTIONS="suppressions=$root/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

status=0
echo "== normal build =="
(cd build && ctest -j"$jobs" --output-on-failure --timeout 900) || status=1
echo "== sanitizer build (AddressSanitizer + UndefinedBehaviorSanitizer) =="
(cd build-asan && ctest -j"$jobs" --output-on-failure --timeout 1800) || status=1
exit $status
