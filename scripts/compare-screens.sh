#!/usr/bin/env bash
# Screenshots of two builds of the palette at 96 DPI under a private Wine, compared pixel for
# pixel (ImageMagick's `compare -metric AE`, the count of differing pixels): the horizontal and
# the vertical arrangement, each active and inactive, and a dropped list with its highlighted row.
# Prints one line per picture and exits 1 when any picture differs.
#   bash scripts/compare-screens.sh BEFORE.exe AFTER.exe [OUTDIR]
set -uo pipefail
[ $# -ge 2 ] || { echo "usage: $0 BEFORE.exe AFTER.exe [OUTDIR]" >&2; exit 2; }
before=$(realpath "$1") after=$(realpath "$2")
cd "$(dirname "$0")/.." || exit 1
out=${3:-build/screens}
mkdir -p "$out"
out=$(realpath "$out")
cmake --preset win >/dev/null && cmake --build build/win --target wine_keepalive bench_minimal_window \
  >/dev/null || exit 1
minimal=$PWD/build/win/bench/minimal_window.exe

source scripts/wine-env.sh
trap k318_teardown EXIT
k318_start_xvfb
k318_start_wine
# A caret that does not blink, so that every picture of a focused field is the same.
wine reg add 'HKCU\Control Panel\Desktop' /v CursorBlinkRate /t REG_SZ /d -1 /f >/dev/null 2>&1
k318_keepalive build/win/wine_keepalive.exe

# The settings file: the palette at 400,300, the given screen type, ten X radius presets.
settings() {
  printf '400\r\n300\r\n193\r\n115\r\n%s\r\n10\r\n' "$1"
  for i in 1 2 3 4 5 6 7 8 9 10; do printf '%s.5\r\n' "$i"; done
  for _ in 2 3 4 5 6 7 8; do printf '0\r\n'; done
}

# shoot EXE NAME SCREEN: the pictures of one build in one arrangement, as NAME-*.png.
shoot() {
  local exe=$1 name=$2 screen=$3 dir pid id geometry
  xdotool mousemove 0 0
  dir=$(mktemp -d "$K318_TMP/run.XXXXXX")
  cp "$exe" "$dir/k318z.exe"
  settings "$screen" >"$dir/k318z.dat"
  (cd "$dir" && exec wine k318z.exe) >/dev/null 2>&1 &
  pid=$!
  id=$(timeout 30 xdotool search --sync --onlyvisible --name 'k318' | head -1)
  [ -n "$id" ] || { echo "$name: the palette did not show" >&2; kill "$pid"; return 1; }
  sleep 1.5
  import -window "$id" "$out/$name-active.png"
  # Another program's window takes the activation; the palette draws itself inactive.
  (exec wine "$minimal") >/dev/null 2>&1 &
  local other=$!
  timeout 30 xdotool search --sync --onlyvisible --name '^minimal$' >/dev/null
  sleep 1.5
  import -window "$id" "$out/$name-inactive.png"
  kill "$other" 2>/dev/null
  wait "$other" 2>/dev/null
  if [ "$screen" = 0 ]; then
    # A click on the caption activates the palette, with the focus back in the X radius box;
    # F4 drops its list and Down highlights the row after the shown text. The pointer then
    # leaves, so that no button is drawn hot.
    xdotool mousemove --window "$id" 300 8 click 1 mousemove 0 0
    sleep 1
    xdotool key F4
    sleep 0.5
    xdotool key Down
    sleep 1.5
    geometry=$(xdotool getwindowgeometry --shell "$id" | tr '\n' ' ')
    eval "$geometry"
    import -window root -crop "$((WIDTH + 40))x$((HEIGHT + 200))+$((X - 20))+$((Y - 20))" \
      "$out/$name-list.png"
    xdotool key Escape
  fi
  xdotool key --window "$id" alt+F4 2>/dev/null
  sleep 0.5
  kill "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
}

status=0
for screen in 0 1; do
  shoot "$before" "before-$screen" "$screen"
  shoot "$after" "after-$screen" "$screen"
  for kind in active inactive list; do
    [ -f "$out/before-$screen-$kind.png" ] || continue
    diff=$(compare -metric AE "$out/before-$screen-$kind.png" "$out/after-$screen-$kind.png" \
      "$out/diff-$screen-$kind.png" 2>&1)
    echo "screen type $screen, $kind: $diff differing pixels"
    [ "$diff" = 0 ] || status=1
  done
done
exit $status
