#!/usr/bin/env bash
# Installs the Debian packages that are missing, as root or through sudo.
#
#   bash scripts/setup.sh            what playing, installing and the Debian package need: the
#                                    compiler, CMake, the SDL, GL, image, font and sound
#                                    libraries, the asset generator's tools (build-essential
#                                    brings dpkg-dev, which builds the package)
#   bash scripts/setup.sh --test     that, and what the tests, the benchmarks, the fuzzers and
#                                    the package checks need
#   bash scripts/setup.sh --list SET prints the packages of SET (play or test), one a line
set -euo pipefail

play=(
  build-essential cmake ninja-build pkg-config
  libsdl2-dev libsdl2-mixer-dev libsdl2-image-dev libsdl2-ttf-dev
  libgles-dev libegl-dev libgl1-mesa-dri
  libpng-dev libjpeg-dev zlib1g-dev
  libpugixml-dev nlohmann-json3-dev libzip-dev libssl-dev libfontconfig-dev
  fontconfig fonts-liberation fonts-lohit-deva
  libcairo2-dev libpango1.0-dev libimagequant-dev lame espeak-ng
)
# The tests' window session runs under Xvfb driven by xdotool; bench_unpack compares with 7z;
# the fuzzers need clang's libFuzzer runtime; the package checks run lintian, the validators
# and man.
test=(
  git clang libclang-rt-14-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  mesa-utils xvfb xauth xdotool p7zip-full
  lintian desktop-file-utils appstream man-db
)

set_name=play
case "${1:-}" in
  "") ;;
  --test) set_name=test ;;
  --list)
    case "${2:-}" in
      play) printf '%s\n' "${play[@]}" ;;
      test) printf '%s\n' "${play[@]}" "${test[@]}" ;;
      *) echo "setup: --list play or --list test" >&2; exit 2 ;;
    esac
    exit 0 ;;
  *) echo "setup: unknown option $1 (--test or --list SET)" >&2; exit 2 ;;
esac
packages=("${play[@]}")
[ "$set_name" = play ] || packages+=("${test[@]}")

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
