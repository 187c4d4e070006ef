#!/usr/bin/env bash
# Builds the palette and the stand-in drawing command for Windows and packs them with the two
# read-mes into build/dist/k318z.zip, which unpacks into one folder k318z/.
# K318_WIN_BUILD names the Windows build folder (default build/win).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
build=${K318_WIN_BUILD:-build/win}
cmake --preset win -B "$build" >/dev/null
cmake --build "$build" --target k318z k318draw

out=build/dist
stage=$out/k318z
rm -rf "$out"
mkdir -p "$stage"
cp "$build/k318z.exe" "$build/k318draw.exe" "$stage/"
# Notepad and the Japanese console read CP932 with CR LF best; the sources stay UTF-8.
iconv -f UTF-8 -t CP932 docs/dist/README-ja.txt | sed 's/\r*$/\r/' >"$stage/README-ja.txt"
sed 's/\r*$/\r/' docs/dist/README-en.txt >"$stage/README-en.txt"
(cd "$out" && zip -q -X -r k318z.zip k318z)
rm -rf "$stage"
echo "$out/k318z.zip"
