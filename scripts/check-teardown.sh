#!/usr/bin/env bash
# Checks that `make test` (scripts/test.sh) leaves nothing behind however it ends: it runs the
# script in this worktree in each of the endings below and lists, before and after, the processes
# the run started (every process that inherited the run's mark in its environment: the X servers,
# the wineservers, the Wine programs, the builds), what it left in its temporary folder (TMPDIR)
# and its mounts.
# Each ending must leave none. Run by hand (it runs the suite eight times, mostly cut short; it
# needs the trees built once, `make build`):
#   scripts/check-teardown.sh [ENDING...]    (default: all of them)
# The endings:
#   build-fails-at-once   the build fails at its start, while the shards still boot
#   build-fails-at-3s     the build fails after 3 s
#   term-at-1s            SIGTERM to the script 1 s after its start (the shards start)
#   ctrl-c-at-5s          Ctrl+C (SIGINT to the whole process group) after 5 s
#   ctrl-c-in-tests       Ctrl+C 15 s into the Windows tests
#   term-in-tests         SIGTERM to the script 15 s into the Windows tests
#   failed-test           a run whose Windows tests (a few of them) fail
#   success               a run whose Windows tests (a few of them) pass
# The failing build is a stand-in `cmake` first on PATH; the short test runs are a stand-in
# `ctest` that hands the Windows run a selection of the tests (-R) and the real ctest the rest.
set -uo pipefail
cd "$(dirname "$0")/.." || exit 1
[ -f build/win/CTestTestfile.cmake ] || { echo "check-teardown.sh: build it first (make build)" >&2; exit 1; }
work=$(mktemp -d /tmp/k318-teardown.XXXXXX)
trap 'rm -rf "$work"' EXIT
real_cmake=$(command -v cmake) real_ctest=$(command -v ctest)

# Stand-ins, each in a folder of its own that goes first on PATH.
mkdir -p "$work/fail-build" "$work/few-tests"
cat >"$work/fail-build/cmake" <<EOF
#!/bin/sh
sleep "\${K318_CHECK_BUILD_FAILS_AFTER:-0}"
echo "cmake: a build failure for the check" >&2
exit 1
EOF
cat >"$work/few-tests/ctest" <<EOF
#!/bin/bash
# The Windows run gets a selection; every other call is the real ctest's.
if [[ " \$* " == *" --preset win "* && " \$* " == *" --output-junit "* ]]; then
  exec "$real_ctest" "\$@" -R "\$K318_CHECK_TESTS"
fi
exec "$real_ctest" "\$@"
EOF
chmod +x "$work/fail-build/cmake" "$work/few-tests/ctest"
: "$real_cmake"

# The processes that carry the mark, one a line: "pid command line".
marked() {
  local env pid
  grep -lzx -- "K318_TEARDOWN_MARK=$1" /proc/[0-9]*/environ 2>/dev/null | while read -r env; do
    pid=${env#/proc/}
    pid=${pid%/environ}
    echo "$pid $(tr '\0' ' ' 2>/dev/null <"/proc/$pid/cmdline" | cut -c1-120)"
  done
}

# Everything of the run that may be left: its processes, temporary folders and mounts.
leftovers() {
  local mark=$1 tmp=$2
  marked "$mark" | sed 's/^/  process /'
  find "$tmp" -mindepth 1 -maxdepth 1 2>/dev/null | sed 's/^/  left    /'
  grep -F " $tmp/" /proc/mounts | sed 's/^/  mount   /'
}

# ending NAME: one run of scripts/test.sh that ends in that way; prints what it left.
ending() {
  local name=$1 mark tmp log pid path=$PATH when='' signal='' extra=()
  mark="$name-$$-$RANDOM"
  tmp="$work/$name"
  log="$work/$name.log"
  mkdir -p "$tmp"
  case $name in
    build-fails-at-once) path=$work/fail-build:$PATH ;;
    build-fails-at-3s) path=$work/fail-build:$PATH extra=(K318_CHECK_BUILD_FAILS_AFTER=3) ;;
    term-at-1s) when=1 signal=TERM ;;
    ctrl-c-at-5s) when=5 signal=INT ;;
    ctrl-c-in-tests) when=tests signal=INT ;;
    term-in-tests) when=tests signal=TERM ;;
    # The test point makes each palette's start run out of memory.
    failed-test) path=$work/few-tests:$PATH extra=(K318_CHECK_TESTS='^Startup\.' K318_TEST_FAIL=palette.count) ;;
    success) path=$work/few-tests:$PATH extra=(K318_CHECK_TESTS='^Startup\.') ;;
    *) echo "check-teardown.sh: no ending $name" >&2; return 1 ;;
  esac
  local before
  before=$(leftovers "$mark" "$tmp")
  # In a session of its own, its process id its process group's, for a Ctrl+C to all of it; and
  # with Ctrl+C handled as in a terminal (a command started in the background, as this check may
  # be, starts with it ignored, and bash cannot undo that).
  env K318_TEARDOWN_MARK="$mark" TMPDIR="$tmp" PATH="$path" "${extra[@]}" python3 -c '
import os, signal, sys
os.setsid()
signal.signal(signal.SIGINT, signal.SIG_DFL)
os.execvp("bash", ["bash", "scripts/test.sh"])' >"$log" 2>&1 </dev/null &
  pid=$!
  if [ "$when" = tests ]; then
    while kill -0 "$pid" 2>/dev/null && ! grep -q '^built;' "$log"; do sleep 0.2; done
    sleep 15
  elif [ -n "$when" ]; then
    sleep "$when"
  fi
  if [ "$signal" = INT ]; then
    kill -INT -- "-$pid" 2>/dev/null
  elif [ -n "$signal" ]; then
    kill -TERM "$pid" 2>/dev/null
  fi
  wait "$pid"
  local rc=$? after
  after=$(leftovers "$mark" "$tmp")
  echo "$name: exit status $rc; last line: $(tail -n 1 "$log")"
  grep -a '^  failed: \|^--- .* failed' "$log" | sed 's/^/ /'
  echo " before:${before:- nothing}"
  echo " after:${after:- nothing}"
  [ -z "$after" ] || { cp "$log" "/tmp/k318-teardown-$name.log"; return 1; }
}

endings=("$@")
[ $# -gt 0 ] || endings=(build-fails-at-once build-fails-at-3s term-at-1s ctrl-c-at-5s
  ctrl-c-in-tests term-in-tests failed-test success)
bad=0
for e in "${endings[@]}"; do ending "$e" || bad=$((bad + 1)); done
echo "$((${#endings[@]} - bad)) of ${#endings[@]} endings left nothing behind"
[ "$bad" = 0 ]
