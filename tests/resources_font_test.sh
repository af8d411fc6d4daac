#!/usr/bin/env bash
# Resources: tools/fetch_font.sh falls back to DejaVu Sans Mono without npm and leaves an existing font alone.
set -u
src="$1"
fallback=/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf
pass=0
fail=0
check() {
  if [ "$1" = ok ]; then pass=$((pass + 1)); else fail=$((fail + 1)); echo "FAIL: $2"; fi
}

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/repo/tools" "$work/bin"
cp "$src/tools/fetch_font.sh" "$work/repo/tools/"
# a PATH with the script's ordinary tools but no npm
for t in bash sh mkdir cp mv rm dirname mktemp tar cat; do ln -s "$(command -v "$t")" "$work/bin/$t"; done

if [ -s "$fallback" ]; then
  PATH="$work/bin" bash "$work/repo/tools/fetch_font.sh" >/dev/null 2>&1
  if cmp -s "$fallback" "$work/repo/res/UbuntuMono-R.ttf"; then check ok; else check no "fallback copy without npm"; fi
else
  echo "skipped: $fallback missing (fonts-dejavu-core)"
fi

mkdir -p "$work/repo/res"
printf 'already here' > "$work/repo/res/UbuntuMono-R.ttf"
PATH="$work/bin" bash "$work/repo/tools/fetch_font.sh" >/dev/null 2>&1
if [ "$(cat "$work/repo/res/UbuntuMono-R.ttf")" = "already here" ]; then check ok; else check no "existing font replaced"; fi

echo "$pass passed, $fail failed"
[ "$fail" -eq 0 ]
