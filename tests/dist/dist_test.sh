#!/usr/bin/env bash
# The release as a user gets it: the zip unpacked into a fresh folder, the palette started from
# there under Wine: WINE (default wine) runs it, in the display and prefix of the test run.
#   dist_test.sh BUILD_DIR [WINE]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$1
wine=${2:-wine}
zip=$(cd "$root" && K318_WIN_BUILD="$build" bash scripts/dist.sh | tail -n 1)
work=$(mktemp -d)
trap 'kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; rm -rf "$work"' EXIT
unzip -q "$root/$zip" -d "$work"
for f in k318z.exe k318draw.exe README-ja.txt README-en.txt; do
  [ -f "$work/k318z/$f" ] || { echo "missing in the zip: $f"; exit 1; }
done
# The Japanese read-me is CP932 with CR LF, for Notepad; the English one ASCII. Both, and the zip's
# name, carry the version of the palette's version resource.
iconv -f CP932 -t UTF-8 "$work/k318z/README-ja.txt" >/dev/null
grep -q $'\r$' "$work/k318z/README-ja.txt"
iconv -f ASCII -t ASCII "$work/k318z/README-en.txt" >/dev/null ||
  { echo "README-en.txt is not ASCII"; exit 1; }
version=$(python3 "$root/tests/dist/resources_test.py" --version "$work/k318z/k318z.exe")
[ "$(basename "$zip")" = "k318z-$version.zip" ] || { echo "zip named $zip, version $version"; exit 1; }
for f in README-ja.txt README-en.txt; do
  grep -q "k318z $version " "$work/k318z/$f" || { echo "$f does not name version $version"; exit 1; }
done
! grep -q '@VERSION@' "$work/k318z/"README-* || { echo "a read-me kept @VERSION@"; exit 1; }

(cd "$work/k318z" && exec "$wine" k318z.exe) &
pid=$!
# The suite's patience (tests/Patience.h): a guard against a hang, free when the palette is quick.
patience=300 until=$((SECONDS + 300))
until [ -f "$work/k318z/k318.dat" ] || [ "$SECONDS" -ge "$until" ] || ! kill -0 "$pid" 2>/dev/null; do
  sleep 0.1
done
[ -f "$work/k318z/k318.dat" ] || { echo "the unpacked palette wrote no k318.dat (within ${patience} s)"; exit 1; }
head -c 11 "$work/k318z/k318.dat" | grep -q '^\[Dorun\]k318' || { echo "bad parameter file"; exit 1; }
# The drawing command beside it reads what the palette wrote (no X radius yet: it refuses).
if (cd "$work/k318z" && "$wine" k318draw.exe --no-feedback >/dev/null 2>&1); then
  echo "k318draw drew without an X radius"; exit 1
fi
echo "unpacked and started: ok"
