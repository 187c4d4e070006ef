#!/usr/bin/env bash
# Runs CTest over the Windows build (build/win, its test preset) in the project's own X displays
# and Wine prefixes, one shard per GUI test running at a time, and tears them down afterwards:
#   scripts/wine-ctest.sh -N                 list the tests
#   scripts/wine-ctest.sh -R Editor          run some of them
# K318_SHARDS_WANTED sets the number of shards (default: one per core, from 2 to 8).
set -uo pipefail
cd "$(dirname "$0")/.." || exit 1
[ -f build/win/CTestTestfile.cmake ] || { echo "wine-ctest.sh: build it first (make build)" >&2; exit 1; }
source scripts/wine-env.sh
source scripts/test-mounts.sh
# The test mounts lie in the run's folder: unmounted (lazily) before the teardown removes it.
trap 'k318_umount_test_fs; k318_teardown' EXIT
n=$(k318_shard_count)
k318_start_shards "$n"
k318_shards_ready build/win/wine_keepalive.exe
k318_mount_test_fs  # a full disk and a read-only folder, where this machine allows mounting
k318_job ctest --preset win -j "$n" "$@"
wait "$!"
