#!/usr/bin/env bash
# Installs every Debian package the build, the game and the tests need, if any is missing.
# Runs apt-get as root, through sudo otherwise.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git clang libclang-rt-14-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libsdl2-dev libsdl2-mixer-dev libsdl2-image-dev libsdl2-ttf-dev
  libgles-dev libegl-dev libgl1-mesa-dri mesa-utils
  libpng-dev libjpeg-dev zlib1g-dev
  libpugixml-dev nlohmann-json3-dev libzip-dev libssl-dev libcairo2-dev libpango1.0-dev libfontconfig-dev
  libimagequant-dev
  fontconfig fonts-liberation fonts-lohit-deva
  lame espeak-ng
  p7zip-full
  xvfb xauth xdotool
  dpkg-dev lintian desktop-file-utils appstream man-db
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "setup: installing ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
  SUDO=()
else
  SUDO=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${SUDO[@]}" apt-get update -q
"${SUDO[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
