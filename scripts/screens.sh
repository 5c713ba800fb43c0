#!/usr/bin/env bash
# Regenerates the README's pictures in docs/screens/ from the demo tour: every shot of
# host/demo/tour.vscript at half the design size (384 x 512) and a fixed seed, so the pictures
# are exactly what the tour shows today (tests/host/test_readme_screens.cpp compares them), plus
# every activity at a phone's shape (host/demo/phone.vscript at 390 x 844, the scenes' backdrops
# carried into the bands above and below the frame).
#
#   bash scripts/screens.sh            builds the Release player when it is missing
#   bash scripts/screens.sh --phone    only the phone-shaped pictures (phone-*.png)
#   VELMORA_PLAYER=PATH bash scripts/screens.sh
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$(pwd)
only_phone=0
[ "${1:-}" = --phone ] && only_phone=1

player=${VELMORA_PLAYER:-build/release/host/velmora2}
if [ ! -x "$player" ]; then
  bash scripts/setup.sh
  cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELMORA_BENCH=OFF -DVELMORA_ASSETS=ON
  cmake --build build/release --target velmora2 velmora_assets -j"$(nproc)"
fi
player=$(realpath "$player")

# The seed the tests and the browser comparison use.
seed=5489
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy

play() {   # play WINDOW SCRIPT: the script's shots land under $work/out/demo/
  (cd "$work" && "$player" --headless --window "$1" --seed "$seed" \
     --data "$work/data-$1" --cache "$work/cache" --script "$repo/$2" >/dev/null)
}
[ "$only_phone" = 1 ] || play 384x512 host/demo/tour.vscript
play 390x844 host/demo/phone.vscript

mkdir -p docs/screens
[ "$only_phone" = 1 ] || find docs/screens -name '[0-9][0-9]-*.png' -delete
find docs/screens -name 'phone-*.png' -delete
cp "$work"/out/demo/*.png docs/screens/
echo "screens: $(ls "$work"/out/demo/*.png | wc -l) pictures written to docs/screens/"
