#!/usr/bin/env bash
# Puts the program's font at res/UbuntuMono-R.ttf: Ubuntu Mono from its npm package, else DejaVu Sans Mono.
set -uo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
dest="$root/res/UbuntuMono-R.ttf"
fallback="/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf"

if [ -s "$dest" ]; then
  exit 0
fi
mkdir -p "$root/res"

# npm pack only downloads the tarball; nothing is installed or run from it.
if command -v npm >/dev/null 2>&1; then
  work="$(mktemp -d)"
  if (cd "$work" && npm pack --silent ubuntu-fontface@0.1.13 >/dev/null 2>&1) \
     && tar -xzf "$work"/ubuntu-fontface-0.1.13.tgz -C "$work" package/fonts/original-pack/UbuntuMono-R.ttf 2>/dev/null \
     && [ -s "$work/package/fonts/original-pack/UbuntuMono-R.ttf" ]; then
    cp "$work/package/fonts/original-pack/UbuntuMono-R.ttf" "$dest.tmp" && mv "$dest.tmp" "$dest"
    rm -rf "$work"
    echo "fetch_font: res/UbuntuMono-R.ttf from ubuntu-fontface 0.1.13"
    exit 0
  fi
  rm -rf "$work"
  echo "fetch_font: npm pack ubuntu-fontface@0.1.13 failed, using DejaVu Sans Mono"
else
  echo "fetch_font: npm not found, using DejaVu Sans Mono"
fi

if [ -s "$fallback" ]; then
  cp "$fallback" "$dest.tmp" && mv "$dest.tmp" "$dest"
  echo "fetch_font: res/UbuntuMono-R.ttf copied from $fallback"
  exit 0
fi
echo "fetch_font: no font: install fonts-dejavu-core or npm, then run tools/fetch_font.sh again" >&2
exit 1
