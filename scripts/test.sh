#!/usr/bin/env bash
# Builds everything and runs every test: the lint, the native unit tests under the sanitizers,
# then the Windows tests under Wine in a private X display, then the fuzz targets. Prints what it
# counted per kind and "N passed, N failed, N skipped" as its last line.
set -uo pipefail
cd "$(dirname "$0")/.." || exit 1
bash scripts/install-deps.sh || exit 1
jobs=$(nproc)

cmake --preset native >/dev/null || exit 1
cmake --build build/native -j "$jobs" || exit 1
cmake --preset win >/dev/null || exit 1
cmake --build build/win -j "$jobs" || exit 1

passed=0 failed=0 skipped=0 counted=()
# One test that passes or fails as a whole: count NAME COMMAND...
count() {
  local name=$1
  shift
  if "$@"; then passed=$((passed + 1)); else failed=$((failed + 1)); fi
  counted+=("$name 1")
}
count lint bash scripts/lint.sh

source scripts/wine-env.sh
source scripts/test-mounts.sh
trap 'k318_teardown; k318_umount_test_fs' EXIT
k318_start_xvfb
k318_start_wine
k318_mount_test_fs  # a full disk and a read-only folder, where this machine allows mounting
k318_keepalive build/win/wine_keepalive.exe

# run_ctest NAME DIR JOBS [CTEST OPTIONS...]: adds the run's tests to the totals.
run_ctest() {
  local name=$1 dir=$2 jobs=$3 log
  shift 3
  log=$(mktemp)
  ctest --test-dir "$dir" --output-on-failure -j "$jobs" "$@" 2>&1 | tee "$log"
  local total fails
  total=$(sed -n 's/.*tests passed, \([0-9]*\) tests failed out of \([0-9]*\).*/\2/p' "$log")
  fails=$(sed -n 's/.*tests passed, \([0-9]*\) tests failed out of \([0-9]*\).*/\1/p' "$log")
  if [ -z "$total" ]; then
    # No summary: count the run as one failure so it cannot pass silently.
    if grep -q 'No tests were found' "$log"; then
      [ "$name" = other ] || counted+=("$name 0")
    else
      failed=$((failed + 1))
      counted+=("$name (no summary) 1")
    fi
  else
    counted+=("$name $total")
    local skips
    skips=$(grep -c '(Skipped)$' "$log" || true)
    passed=$((passed + total - fails - skips))
    failed=$((failed + fails))
    skipped=$((skipped + skips))
  fi
  rm -f "$log"
}
run_ctest "native core and drawing command" build/native "$jobs"
run_ctest "core under Wine" build/win 4 -L '^core$'
run_ctest "GUI under Wine" build/win 4 -L '^gui$'
run_ctest "release zip" build/win 1 -L '^dist$'
run_ctest other build/win 4 -LE '^(core|gui|dist)$'  # none today; never lost if one is added
targets=(fuzz/*_fuzz.cpp)
[ -x scripts/fuzz.sh ] && count "fuzz targets (${#targets[@]}, one test)" bash scripts/fuzz.sh --short

summary=$(printf '%s, ' "${counted[@]}")
echo "counted: ${summary%, }"
echo "$passed passed, $failed failed, $skipped skipped"
[ "$failed" -eq 0 ] && [ "$passed" -gt 0 ]
