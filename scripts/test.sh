#!/usr/bin/env bash
# Builds everything and runs every test: the native unit tests under the sanitizers, then the
# Windows tests under Wine in a private X display. Prints "N passed, N failed" at the end.
set -uo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh || exit 1
jobs=$(nproc)

cmake --preset native >/dev/null || exit 1
cmake --build build/native -j "$jobs" || exit 1
cmake --preset win >/dev/null || exit 1
cmake --build build/win -j "$jobs" || exit 1

source scripts/wine-env.sh
source scripts/test-mounts.sh
trap 'k318_teardown; k318_umount_test_fs' EXIT
k318_start_xvfb
k318_start_wine
k318_mount_test_fs  # a full disk and a read-only folder, where this machine allows mounting
k318_keepalive build/win/wine_keepalive.exe

passed=0 failed=0 skipped=0
run_ctest() {
  local dir=$1 log
  log=$(mktemp)
  ctest --test-dir "$dir" --output-on-failure -j "$2" 2>&1 | tee "$log"
  local total fails
  total=$(sed -n 's/.*tests passed, \([0-9]*\) tests failed out of \([0-9]*\).*/\2/p' "$log")
  fails=$(sed -n 's/.*tests passed, \([0-9]*\) tests failed out of \([0-9]*\).*/\1/p' "$log")
  if [ -z "$total" ]; then
    # No summary: count the run as one failure so it cannot pass silently.
    grep -q 'No tests were found' "$log" || failed=$((failed + 1))
  else
    local skips
    skips=$(grep -c '(Skipped)$' "$log" || true)
    passed=$((passed + total - fails - skips))
    failed=$((failed + fails))
    skipped=$((skipped + skips))
  fi
  rm -f "$log"
}
run_ctest build/native "$jobs"
run_ctest build/win 4
[ -x scripts/fuzz.sh ] && { bash scripts/fuzz.sh --short && passed=$((passed + 1)) || failed=$((failed + 1)); }

echo "$passed passed, $failed failed, $skipped skipped"
[ "$failed" -eq 0 ] && [ "$passed" -gt 0 ]
