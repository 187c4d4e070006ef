#!/usr/bin/env bash
# Builds the palette and starts it under Wine, in a Wine prefix of its own (build/run-wine, with
# the window settings of the tests): in the user's display, or in a private Xvfb when there is
# none. The palette keeps its files beside the executable in build/run/. It ends when the palette
# is closed or at Ctrl+C here, which closes it as its close box does, so that it saves its settings.
set -euo pipefail
cd "$(dirname "$0")/.." || exit 1
bash scripts/install-deps.sh
cmake --preset win >/dev/null
cmake --build --preset win --target k318z >/dev/null
mkdir -p build/run
cp build/win/k318z.exe build/run/

source scripts/wine-env.sh
trap k318_teardown EXIT
where="your display ${DISPLAY:-}"
if [ -z "${DISPLAY:-}" ]; then
  k318_start_xvfb
  where="a private Xvfb, display $DISPLAY (there was no display)"
fi
echo "Preparing the Wine prefix build/run-wine ..."
k318_start_wine "$PWD/build/run-wine"

# In a session of its own, so that Ctrl+C reaches this script only (Wine would end the palette
# at once); the script then closes it as its close box does.
(cd build/run && exec setsid wine k318z.exe) >/dev/null 2>&1 &
palette=$!
stop() {
  echo
  echo "Closing the palette ..."
  wine taskkill /im k318z.exe >/dev/null 2>&1 || true
  for _ in $(seq 50); do
    kill -0 "$palette" 2>/dev/null || break
    sleep 0.1
  done
  kill "$palette" 2>/dev/null || true
}
trap stop INT TERM
cat <<EOF
The palette runs under Wine in $where,
from build/run/ (its files k318.dat and k318z.dat are there).
  See it:  import -display $DISPLAY -window root build/run/screen.png   (then open that file)
  End it:  Ctrl+C here, or close the palette (its close box or Alt+F4)
EOF
wait "$palette" 2>/dev/null || wait "$palette" 2>/dev/null || true
echo "The palette has ended."
