#!/usr/bin/env bash
# Resources: the program's font is the committed Ubuntu Mono, with its licence beside it, so every machine draws
# the same glyphs and the panel pixel checks hold.
set -u
src="$1"
font="$src/res/UbuntuMono-R.ttf"
want=b35dd9d2131d5d83a9b87fe9ad22c6288fa3d17688d43302c14da29812417d63
pass=0
fail=0
check() {
  if [ "$1" = ok ]; then pass=$((pass + 1)); else fail=$((fail + 1)); echo "FAIL: $2"; fi
}
got=$(sha256sum "$font" 2>/dev/null | cut -d' ' -f1)
if [ "$got" = "$want" ]; then check ok; else check no "$font is not Ubuntu Mono Regular (sha256 ${got:-missing})"; fi
if grep -q "UBUNTU FONT LICENCE" "$src/res/UbuntuMono-LICENCE.txt" 2>/dev/null; then check ok; else check no "res/UbuntuMono-LICENCE.txt missing"; fi
echo "$pass passed, $fail failed"
[ "$fail" -eq 0 ]
