#!/usr/bin/env bash
# Runs a Windows test program of the build many times in a row under Wine, in a shard of its own
# (scripts/wine-env.sh), and counts the runs that passed their tests and then did not exit cleanly
# (a crash at the program's exit):
#   scripts/exit-soak.sh [--busy] RUNS PROGRAM [PROGRAM ARGUMENTS]
#   scripts/exit-soak.sh --busy 500 build/win/k318_core_tests_win.exe
# --busy keeps every core busy meanwhile (a loop per core, ended with the run).
set -uo pipefail
cd "$(dirname "$0")/.." || exit 1
busy=()
end_busy() { [ ${#busy[@]} = 0 ] || kill "${busy[@]}" 2>/dev/null; }
trap 'end_busy; k318_teardown' EXIT
if [ "${1:-}" = --busy ]; then
  shift
  for _ in $(seq "$(nproc)"); do
    (while :; do :; done) &
    busy+=($!)
  done
fi
runs=$1 program=$2
shift 2
source scripts/wine-env.sh
k318_start_shards 1
k318_shards_ready build/win/wine_keepalive.exe
crashed=0 failed=0
for ((i = 1; i <= runs; i++)); do
  out=$(wine "$program" "$@" 2>&1)
  rc=$?
  if [ "$rc" != 0 ] && grep -q '^\[  PASSED  \]' <<<"$out" && ! grep -q '^\[  FAILED  \]' <<<"$out"; then
    crashed=$((crashed + 1))
    echo "run $i: passed, then exit status $rc"
  elif [ "$rc" != 0 ]; then
    failed=$((failed + 1))
    echo "run $i: exit status $rc"
    tail -5 <<<"$out"
  fi
done
echo "$(basename "$program") $*: $runs runs, $crashed crashed at exit after passing, $failed failed otherwise"
[ "$crashed" = 0 ] && [ "$failed" = 0 ]
