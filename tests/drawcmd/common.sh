# Helpers for the k318draw tests: parameter files in CP932 with CR LF, as the palette writes them.

# write_dat FOLDER X FLATNESS Y START END ARC SPLIT TILT RADIUSMODE ANGLEMODE (texts in UTF-8)
write_dat() {
  local dir=$1
  shift
  printf '%s\r\n' '[Dorun]k318：楕円(弧)の作図' "$@" | iconv -f UTF-8 -t CP932 >"$dir/k318.dat"
}

fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}
