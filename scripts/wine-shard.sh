#!/usr/bin/env bash
# The emulator of the Windows build: CTest runs every Windows program through it, to list its tests
# and to run them. It runs wine in the shard CTest gave the test (CTEST_RESOURCE_GROUP_0_DISPLAY
# names its id), else in shard 0, as scripts/wine-env.sh set them up; outside such a run it says
# how to get one rather than start Wine in the home folder's prefix.
set -euo pipefail
if [ -z "${K318_SHARDS:-}" ]; then
  echo "k318z: Windows tests run in the project's own Xvfb and Wine prefix:" \
    "scripts/wine-ctest.sh [ctest options] (make test runs them all)" >&2
  exit 1
fi
shard=0
if [[ ${CTEST_RESOURCE_GROUP_0_DISPLAY:-} =~ ^id:([0-9]+), ]]; then shard=${BASH_REMATCH[1]}; fi
DISPLAY=$(cat "$K318_SHARDS/$shard/display")
export DISPLAY WINEPREFIX=$K318_SHARDS/$shard/prefix
exec wine "$@"
