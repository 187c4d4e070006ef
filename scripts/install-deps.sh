#!/usr/bin/env bash
# Installs what the build and the tests need, from Debian's packages only.
# Idempotent: does nothing when everything is already there.
set -euo pipefail

need_pkgs=(g++-mingw-w64-i686-posix cmake ninja-build make googletest libbenchmark-dev
  wine wine32:i386 xvfb xdotool imagemagick fonts-ipafont-gothic fonts-wine
  clang libclang-rt-14-dev clang-tidy clang-format shellcheck zip unzip python3 python3-ezdxf)

missing=()
for p in "${need_pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=
[ "$(id -u)" -eq 0 ] || SUDO=sudo
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  $SUDO dpkg --add-architecture i386
fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
