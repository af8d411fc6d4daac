#!/usr/bin/env bash
# Takes the README's pictures again from the program as it is: builds it, plays the scripted session and the
# panel tests in the real window under Xvfb, and copies the pictures they take into docs/.
set -euo pipefail
cd "$(dirname "$0")/.."
./setup.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" --target vizezuz
shots=$(mktemp -d)
trap 'rm -rf "$shots"' EXIT
python3 tests/session_play_test.py build/vizezuz "$shots/screenshot.png"
PANELS_SHOTS="$shots" python3 tests/panels_gui_test.py build/vizezuz Window600 FullScreen1280x800 Resized800x600 \
  Notices600
# Picture taken -> its name in docs/.
for pair in screenshot.png:screenshot.png panels-600x400.png:panels-600x400.png \
            panels-800x600.png:panels-800x600.png panels-fullscreen.png:panels-fullscreen.png \
            panels_pause.png:pause-menu.png panels_notices.png:notices.png; do
  cp "$shots/${pair%%:*}" "docs/${pair##*:}"
  echo "docs/${pair##*:}"
done
