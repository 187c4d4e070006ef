#!/usr/bin/env bash
# Builds the palette and starts it under Wine: in the user's display, or in a private Xvfb when
# there is none. The palette keeps its files beside the executable in build/run/.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake --preset win >/dev/null
cmake --build build/win --target k318z
mkdir -p build/run
cp build/win/k318z.exe build/run/
if [ -z "${DISPLAY:-}" ]; then
  source scripts/wine-env.sh
  trap k318_teardown EXIT
  k318_start_xvfb
  echo "No display: running in a private Xvfb at $DISPLAY"
fi
export LC_ALL=C.UTF-8 WINEDEBUG=-all
exec_wine() { wine build/run/k318z.exe; }
exec_wine
