#!/usr/bin/env bash
# Installs what is missing, builds the program alone (the tests are ./test.sh's) and starts it from the
# repository root.
set -euo pipefail
cd "$(dirname "$0")"
./setup.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" --target vizezuz
exec build/vizezuz "$@"  # ./run.sh --world isle: the options of the command line (paths from the repository root)
