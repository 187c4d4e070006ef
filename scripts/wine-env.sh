# Sourced by the scripts that run the program under Wine: private X displays (Xvfb) and Wine
# prefixes, each test shard with a display and a prefix of its own. Records what it starts and
# tears down exactly that.
# shellcheck shell=bash

K318_PIDS=()
K318_PREFIXES=()
K318_TMP=$(mktemp -d /tmp/k318z.XXXXXX)

# Starts an Xvfb and exports its DISPLAY. Like the wineserver it runs in a session of its own: an X
# server ends at Ctrl+C, and with it every program on its display, before the teardown can close
# them.
k318_start_xvfb() {
  local fd_file
  fd_file=$(mktemp "$K318_TMP/display.XXXXXX")
  setsid Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp -noreset 3>"$fd_file" >/dev/null 2>&1 &
  K318_PIDS+=($!)
  for _ in $(seq 200); do
    [ -s "$fd_file" ] && break
    sleep 0.05
  done
  DISPLAY=":$(tr -d '\n' <"$fd_file")"
  export DISPLAY
}

# The environment every Wine run of the project shares: 32-bit, quiet, no .NET or HTML engine,
# and a UTF-8 locale (under LANG=C window titles reach X as question marks).
k318_wine_env() {
  export LC_ALL=C.UTF-8 WINEARCH=win32 WINEDEBUG=-all WINEDLLOVERRIDES='mscoree,mshtml='
}

# Boots the prefix WINEPREFIX (made when missing) with the window settings of the tests, and
# leaves its wineserver running.
k318_boot_prefix() {
  mkdir -p "$WINEPREFIX"
  wineboot -i >/dev/null 2>&1 || true
  wineserver -p 2>/dev/null || true  # the server wineboot started, when it still runs
  # Without a window manager Wine leaves the windows unmanaged: it draws their title bars itself,
  # and a destroyed window does not cost two seconds.
  wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f >/dev/null 2>&1
  # A Japanese font for the captions and for the palette's font name.
  wine reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontLink\SystemLink' \
    /v Tahoma /t REG_MULTI_SZ /d 'ipag.ttf,IPAGothic' /f >/dev/null 2>&1
  wine reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontSubstitutes' \
    /v 'ＭＳ ゴシック' /t REG_SZ /d IPAGothic /f >/dev/null 2>&1
  # The caption buttons are Marlett glyphs (fonts-wine); a prefix finds it in its own Fonts
  # folder only, and otherwise draws them as the letters "0 1 r".
  if [ -f /usr/share/wine/fonts/marlett.ttf ]; then
    cp /usr/share/wine/fonts/marlett.ttf "$WINEPREFIX/drive_c/windows/Fonts/" 2>/dev/null || true
  fi
  wineserver -w
  # One that stays between the runs of programs, in a session of its own: Ctrl+C in the terminal
  # leaves it to the teardown instead of ending every Wine program at once.
  setsid wineserver -p
}

# Exports a Wine prefix (default: a throwaway one) and boots it.
# shellcheck disable=SC2120  # the argument is optional
k318_start_wine() {
  k318_wine_env
  export WINEPREFIX="${1:-$K318_TMP/prefix}"
  K318_PREFIXES+=("$WINEPREFIX")
  k318_boot_prefix
}

# Starts a program of ours under Wine in the background for as long as the run lasts.
k318_keepalive() {
  wine "$1" >/dev/null 2>&1 &
  K318_PIDS+=($!)
}

# k318_start_shards N: N shards side by side for the Windows tests, each an Xvfb with a Wine
# prefix of its own (the focus and the foreground window belong to one display). Shard I lives in
# $K318_TMP/shard/I. The prefixes boot in the background; k318_shards_ready waits for them.
k318_start_shards() {
  local n=$1 i dir
  k318_wine_env
  export K318_SHARDS="$K318_TMP/shard"
  K318_SHARD_COUNT=$n
  K318_BOOTS=()
  for ((i = 0; i < n; i++)); do
    dir=$K318_SHARDS/$i
    mkdir -p "$dir"
    k318_start_xvfb
    echo "$DISPLAY" >"$dir/display"
    K318_PREFIXES+=("$dir/prefix")
    # Booting takes seconds, mostly waiting: all at once.
    WINEPREFIX=$dir/prefix k318_boot_prefix &
    K318_BOOTS+=($!)
  done
  DISPLAY=$(cat "$K318_SHARDS/0/display")
  export DISPLAY WINEPREFIX=$K318_SHARDS/0/prefix
}

# k318_shards_ready KEEPALIVE: waits until the shards have booted, starts the keep-alive program
# KEEPALIVE in each, and writes $K318_TMP/shards.json, which lists them as CTest's resources (the
# win test preset reads it from K318_SHARD_LIST): each GUI test gets a shard to itself. Shard 0 is
# also this shell's DISPLAY and WINEPREFIX, for test discovery and the tests without a window.
k318_shards_ready() {
  local keepalive=$1 i dir
  wait "${K318_BOOTS[@]}"
  for ((i = 0; i < K318_SHARD_COUNT; i++)); do
    dir=$K318_SHARDS/$i
    DISPLAY=$(cat "$dir/display") WINEPREFIX=$dir/prefix k318_keepalive "$keepalive"
  done
  export K318_SHARD_LIST="$K318_TMP/shards.json"
  python3 - "$K318_SHARD_COUNT" >"$K318_SHARD_LIST" <<'PY'
import json, sys
shards = [{"id": str(i), "slots": 1} for i in range(int(sys.argv[1]))]
print(json.dumps({"version": {"major": 1, "minor": 0}, "local": [{"display": shards}]}))
PY
}

# The number of shards for this machine: one per core, at least 2, at most 8.
k318_shard_count() {
  local n
  n=${K318_SHARDS_WANTED:-$(nproc)}
  [ "$n" -lt 2 ] && n=2
  [ "$n" -gt 8 ] && n=8
  echo "$n"
}

k318_teardown() {
  local pid prefix
  for pid in "${K318_PIDS[@]}"; do kill "$pid" 2>/dev/null || true; done
  for prefix in "${K318_PREFIXES[@]}"; do WINEPREFIX=$prefix wineserver -k 2>/dev/null || true; done
  for pid in "${K318_PIDS[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$K318_TMP"
}
