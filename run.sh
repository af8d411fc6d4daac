#!/usr/bin/env bash
# Installs what is missing, builds, and starts the program from the repository root.
set -euo pipefail
cd "$(dirname "$0")"
./setup.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)"
if [ ! -x build/vizezuz ]; then
  echo "run.sh: built; the program build/vizezuz does not exist yet."
  exit 0
fi
exec build/vizezuz
