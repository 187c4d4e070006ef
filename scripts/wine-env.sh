# Sourced by run.sh and test.sh: a private X display (when asked or when there is none) and a
# throwaway Wine prefix. Records what it starts and tears down exactly that.
# shellcheck shell=bash

K318_PIDS=()
K318_TMP=$(mktemp -d /tmp/k318z.XXXXXX)

k318_start_xvfb() {
  local fd_file="$K318_TMP/display"
  Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp -noreset 3>"$fd_file" >/dev/null 2>&1 &
  K318_PIDS+=($!)
  for _ in $(seq 100); do
    [ -s "$fd_file" ] && break
    sleep 0.05
  done
  DISPLAY=":$(tr -d '\n' <"$fd_file")"
  export DISPLAY
}

k318_start_wine() {
  export LC_ALL=C.UTF-8 WINEARCH=win32 WINEDEBUG=-all WINEDLLOVERRIDES='mscoree,mshtml='
  export WINEPREFIX="$K318_TMP/prefix"
  mkdir -p "$WINEPREFIX"
  wineboot -i >/dev/null 2>&1
  wineserver -p
  # Without a window manager every destroyed window otherwise costs two seconds.
  wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f >/dev/null 2>&1
  # A Japanese font for the captions and for the palette's font name.
  wine reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontLink\SystemLink' \
    /v Tahoma /t REG_MULTI_SZ /d 'ipag.ttf,IPAGothic' /f >/dev/null 2>&1
  wine reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontSubstitutes' \
    /v 'ＭＳ ゴシック' /t REG_SZ /d IPAGothic /f >/dev/null 2>&1
  wineserver -w
  wineserver -p
}

k318_keepalive() {
  wine "$1" >/dev/null 2>&1 &
  K318_PIDS+=($!)
}

k318_teardown() {
  local pid
  for pid in "${K318_PIDS[@]}"; do kill "$pid" 2>/dev/null || true; done
  if [ -n "${WINEPREFIX:-}" ]; then wineserver -k 2>/dev/null || true; fi
  for pid in "${K318_PIDS[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$K318_TMP"
}
