#!/usr/bin/env bash
# Takes the screenshots in docs/: the palette in both arrangements and two tabs of the settings
# dialog, each window alone, from the program running under Wine in a private Xvfb.
set -uo pipefail
cd "$(dirname "$0")/.." || exit 1
bash scripts/install-deps.sh || exit 1
cmake --preset win >/dev/null || exit 1
cmake --build build/win --target k318z wine_keepalive >/dev/null || exit 1
source scripts/wine-env.sh
trap k318_teardown EXIT
k318_start_xvfb
k318_start_wine
k318_keepalive build/win/wine_keepalive.exe

dir=$K318_TMP/shots
crlf() { sed 's/$/\r/' | iconv -f UTF-8 -t CP932; }
# Settings: positions, screen type, then eight preset lists (X radius has five entries).
settings() {
  printf '%s\n' 20 20 40 40 "$1" 5 100 50図寸mm 250図寸mm 2実寸m 1.5図寸m 0 0 0 0 0 0 0 | crlf
}
params() {
  printf '%s\n' '[Dorun]k318：楕円(弧)の作図' 50図寸mm 0.5 '(無指定)' 0 90 270 '(無指定)' 15 0 0 |
    crlf
}
# The visible window titled with the caption, other than the ones given.
window() {
  local id
  for _ in $(seq 100); do
    for id in $(xdotool search --onlyvisible --name 'k318' 2>/dev/null); do
      case " $* " in *" $id "*) ;; *) echo "$id"; return ;; esac
    done
    sleep 0.1
  done
  echo "screenshots.sh: no window" >&2
  return 1
}
shoot() { sleep 0.5; import -window "$1" "docs/$2.png"; }

for screen in 0 1; do
  rm -rf "$dir" && mkdir -p "$dir" && cp build/win/k318z.exe "$dir/"
  settings "$screen" >"$dir/k318z.dat"
  params >"$dir/k318.dat"
  (cd "$dir" && wine k318z.exe >/dev/null 2>&1) &
  pid=$!
  palette=$(window) || exit 1
  if [ "$screen" = 0 ]; then
    shoot "$palette" palette-horizontal
    xdotool windowfocus --sync "$palette" key alt+s
    dialog=$(window "$palette") || exit 1
    shoot "$dialog" editor-general
    xdotool windowfocus --sync "$dialog" key alt+1
    xdotool mousemove --window "$dialog" 40 84 click 1
    shoot "$dialog" editor-kind
    xdotool key Escape
  else
    shoot "$palette" palette-vertical
  fi
  sleep 0.3
  xdotool windowfocus --sync "$palette" key alt+F4
  wait "$pid" || true
done
echo "docs/palette-horizontal.png docs/palette-vertical.png docs/editor-general.png docs/editor-kind.png"
