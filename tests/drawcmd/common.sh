# Helpers for the k318draw tests: parameter files in CP932 with CR LF, as the palette writes them.

# cp932 [TEXT]: TEXT, or else standard input, from UTF-8 to CP932 bytes.
cp932() { if [ $# -gt 0 ]; then printf '%s' "$1"; else cat; fi | iconv -f UTF-8 -t CP932; }

# write_dat FOLDER X FLATNESS Y START END ARC SPLIT TILT RADIUSMODE ANGLEMODE (texts in UTF-8)
write_dat() {
  local dir=$1
  shift
  printf '%s\r\n' '[Dorun]k318：楕円(弧)の作図' "$@" | cp932 >"$dir/k318.dat"
}

fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}
