#!/usr/bin/env bash
# Installs what is missing, builds a normal configuration (with the benchmarks, built but not run) and a
# sanitizer one, and runs the whole suite in both.
set -uo pipefail
cd "$(dirname "$0")"
./setup.sh || exit 1
jobs=$(nproc)
root=$(pwd)
# The GUI tests render in software, each under its own Xvfb, while the unit tests run beside them on every core.
# A GUI test keeps a core busy only in bursts (its program sleeps until the next tic), so two of them run at once
# even on two cores (measured there with a build running beside: no retry, and the sanitizer build's GUI tests
# in a third less time than one at a time); half the cores' worth on bigger machines, at most four. For the
# same reason they do not count against the cores: ctest runs as many unit tests as there are cores beside
# them. The time-outs are each test's own (tests/CMakeLists.txt), a few times its normal run time.
gui=$((jobs / 2))
if [ "$gui" -lt 2 ]; then gui=2; fi
if [ "$gui" -gt 4 ]; then gui=4; fi

build() { # dir, extra cmake arguments...
  local dir=$1; shift
  local began=$SECONDS
  cmake -S . -B "$dir" "$@" >/dev/null || return 1
  cmake --build "$dir" -j"$jobs" || return 1
  echo "test.sh: $dir: the build took $((SECONDS - began)) s"
}

suite() { # dir
  printf '{"version": {"major": 1, "minor": 0}, "local": [{"gui": [{"id": "windows", "slots": %d}]}]}\n' \
    "$gui" >"$1/gui-slots.json"
  local began=$SECONDS
  (cd "$1" && ctest -j"$((jobs + gui))" --resource-spec-file gui-slots.json --output-on-failure)
  local result=$?
  echo "test.sh: $1: the suite took $((SECONDS - began)) s"
  return $result
}

build build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVIZ_BENCH=ON || { echo "test.sh: the normal build failed"; exit 1; }
build build-asan -DCMAKE_BUILD_TYPE=Debug -DVIZ_SANITIZE=ON || { echo "test.sh: the sanitizer build failed"; exit 1; }

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:strict_string_checks=1"
export LSAN_OPTIONS="suppressions=$root/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
# Every GUI start that had to be retried on a new Xvfb is noted here.
export VIZWIN_RETRY_LOG="$root/build/vizwin-retries.log"
: >"$VIZWIN_RETRY_LOG"

status=0
echo "== normal build (GUI tests $gui at a time) =="
suite build || status=1
echo "== sanitizer build (AddressSanitizer + UndefinedBehaviorSanitizer; GUI tests $gui at a time) =="
suite build-asan || status=1
echo "test.sh: the whole run took $SECONDS s"
retries=$(wc -l <"$VIZWIN_RETRY_LOG")
echo "test.sh: GUI starts retried on a new Xvfb: $retries"
if [ "$retries" -gt 0 ]; then cat "$VIZWIN_RETRY_LOG"; fi
exit $status
