# Sourced by the scripts that run the program under Wine: private X displays (Xvfb) and Wine
# prefixes, each test shard with a display and a prefix of its own. Records what it starts and
# tears down exactly that, however the run ends (k318_teardown, from the script's EXIT trap).
# shellcheck shell=bash

K318_PIDS=()      # X servers and Wine programs, ended at the teardown
K318_JOBS=()      # the script's own background jobs (k318_job), ended with what runs below them
K318_BOOTS=()     # prefixes booting, waited for
K318_PREFIXES=()  # each prefix's wineserver is ended
K318_TMP=$(mktemp -d "${TMPDIR:-/tmp}/k318z.XXXXXX")

# An interrupt or a termination ends the script through its EXIT trap, and so through the
# teardown. The script's long steps run as jobs it waits for: bash runs a trap only once the
# command in the foreground has ended.
k318_exit_at_signals() {
  trap 'exit 130' INT
  trap 'exit 143' TERM
}
k318_exit_at_signals

# k318_recorded ARRAY COMMAND...: starts COMMAND in the background and appends its process id to
# ARRAY; a signal that comes meanwhile ends the script once the id is recorded, so that the
# teardown knows every process it must end.
k318_recorded() {
  local array=$1 held=
  shift
  trap 'held=130' INT
  trap 'held=143' TERM
  "$@" &
  eval "$array+=($!)"
  k318_exit_at_signals
  [ -z "$held" ] || exit "$held"
}

# Starts an Xvfb and exports its DISPLAY. Like the wineserver it runs in a session of its own: an X
# server ends at Ctrl+C, and with it every program on its display, before the teardown can close
# them.
k318_start_xvfb() {
  local fd_file
  fd_file=$(mktemp "$K318_TMP/display.XXXXXX")
  k318_recorded K318_PIDS setsid Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp -noreset \
    3>"$fd_file" >/dev/null 2>&1
  # Patient, as the tests are (tests/Patience.h, 5 min): a busy machine starts it late.
  local until=$((SECONDS + 300)) xvfb=${K318_PIDS[-1]}
  until [ -s "$fd_file" ] || [ "$SECONDS" -ge "$until" ] || ! kill -0 "$xvfb" 2>/dev/null; do
    sleep 0.05
  done
  [ -s "$fd_file" ] || { echo "wine-env.sh: Xvfb gave no display" >&2; exit 1; }
  DISPLAY=":$(tr -d '\n' <"$fd_file")"
  export DISPLAY
}

# The environment every Wine run of the project shares: 32-bit, quiet, no .NET or HTML engine,
# and a UTF-8 locale (under LANG=C window titles reach X as question marks).
# Temporary files go into the run's folder, and with it at the teardown: wineserver leaves its
# folder (wine-XXXXXX) there.
k318_wine_env() {
  export LC_ALL=C.UTF-8 WINEARCH=win32 WINEDEBUG=-all WINEDLLOVERRIDES='mscoree,mshtml='
  mkdir -p "$K318_TMP/tmp"
  export TMPDIR=$K318_TMP/tmp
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
  k318_recorded K318_PIDS wine "$1" >/dev/null 2>&1
}

# k318_start_shards N: N shards side by side for the Windows tests, each an Xvfb with a Wine
# prefix of its own (the focus and the foreground window belong to one display). Shard I lives in
# $K318_TMP/shard/I. The prefixes boot in the background; k318_shards_ready waits for them.
k318_start_shards() {
  local n=$1 i dir
  k318_wine_env
  export -f k318_boot_prefix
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
    # In a session of its own, as the servers are: a Ctrl+C that reached Wine's programs midway
    # would leave the boot hanging.
    WINEPREFIX=$dir/prefix k318_recorded K318_BOOTS setsid -w bash -c k318_boot_prefix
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

# k318_job COMMAND...: runs COMMAND in the background as one of the script's jobs; its process id
# is in $!. The teardown ends it and every process below it.
k318_job() {
  k318_recorded K318_JOBS "$@"
}

# Whether the process runs (an ended child not yet waited for does not).
k318_running() {
  local state
  state=$(sed 's/.*) //' "/proc/$1/stat" 2>/dev/null | cut -d' ' -f1) && [ "$state" != Z ]
}

# The processes below the given ones, children first.
k318_descendants() {
  ps -e -o pid= -o ppid= | awk -v roots="$*" '
    { parent[$1] = $2 }
    END {
      n = split(roots, queue, " ")
      for (i = 1; i <= n; i++) seen[queue[i]] = 1
      for (i = 1; i <= n; i++)
        for (p in parent)
          if (parent[p] == queue[i] && !(p in seen)) { seen[p] = 1; queue[++n] = p; print p }
    }'
}

# k318_reap PID...: waits until the given processes have ended (what still runs after 30 s is
# killed), and collects those that are children of this shell. Bash's own wait is asked only for
# a process the system still lists: in a trap, bash can wait forever for a child it has already
# collected.
k318_reap() {
  local pid alive
  for _ in $(seq 600); do
    alive=()
    for pid in "$@"; do k318_running "$pid" && alive+=("$pid"); done
    [ ${#alive[@]} -gt 0 ] || break
    sleep 0.05
  done
  [ ${#alive[@]} = 0 ] || kill -9 "${alive[@]}" 2>/dev/null
  for pid in "$@"; do
    if [ -e "/proc/$pid" ]; then wait "$pid" 2>/dev/null; fi
  done
  return 0
}

# Ends the given processes (children of this shell) and everything below them, and waits until
# they are gone.
k318_end_trees() {
  [ $# -gt 0 ] || return 0
  local below
  mapfile -t below < <(k318_descendants "$@")
  kill "$@" "${below[@]}" 2>/dev/null
  k318_reap "$@" "${below[@]}"
}

k318_teardown() {
  local pid prefix
  trap '' INT TERM  # a second Ctrl+C does not cut the teardown short
  # The script's jobs first (the builds, the steps beside the tests, CTest with the test programs
  # under it), so that nothing starts a Wine program in a prefix that goes away.
  k318_end_trees "${K318_JOBS[@]}"
  # A prefix still booting runs to its end: ended midway, it could start its wineserver after the
  # servers were ended, and that one would stay. Its X server stays until then: Wine's programs
  # wait for the display they were given. One that has not booted within the patience (5 min) is
  # ended with what runs below it.
  local until=$((SECONDS + 300))
  for pid in "${K318_BOOTS[@]}"; do
    while k318_running "$pid" && [ "$SECONDS" -lt "$until" ]; do sleep 0.1; done
  done
  k318_end_trees "${K318_BOOTS[@]}"
  if [ ${#K318_PIDS[@]} -gt 0 ]; then
    kill "${K318_PIDS[@]}" 2>/dev/null
    k318_reap "${K318_PIDS[@]}"
  fi
  for prefix in "${K318_PREFIXES[@]}"; do
    [ -d "$prefix" ] || continue
    WINEPREFIX=$prefix wineserver -k 2>/dev/null
    WINEPREFIX=$prefix wineserver -w 2>/dev/null
  done
  rm -rf "$K318_TMP"
  return 0
}
