#!/usr/bin/env bash
# Builds the palette and the stand-in drawing command for Windows and packs them with the two
# read-mes into build/dist/k318z-VERSION.zip, which unpacks into one folder k318z/. VERSION, in the
# zip's name and in the read-mes, is the one the palette's version resource carries.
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
version=$(python3 tests/dist/resources_test.py --version "$build/k318z.exe")
# Notepad and the Japanese console read CP932 with CR LF best; the sources stay UTF-8. The English
# one is ASCII, which every viewer reads alike.
sed "s/@VERSION@/$version/g; s/\r*\$/\r/" docs/dist/README-ja.txt | iconv -f UTF-8 -t CP932 \
  >"$stage/README-ja.txt"
sed "s/@VERSION@/$version/g; s/\r*\$/\r/" docs/dist/README-en.txt >"$stage/README-en.txt"
(cd "$out" && zip -q -X -r "k318z-$version.zip" k318z)
rm -rf "$stage"
echo "$out/k318z-$version.zip"
