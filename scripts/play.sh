#!/usr/bin/env bash
# Plays Velmora 2: installs what is missing, makes a Release build of the game and its asset
# pack, then opens the game in a window — or, without a display, plays the headless demo tour
# and writes a screenshot of every scene to out/demo/.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh

cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELMORA_TESTS=OFF -DVELMORA_BENCH=OFF -DVELMORA_ASSETS=ON
targets=(velmora2)
if ninja -C build/release -t targets all 2>/dev/null | grep -q '^velmora_assets:'; then
  targets+=(velmora_assets)
fi
cmake --build build/release --target "${targets[@]}" -j"$(nproc)"

game=build/release/host/velmora2

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  echo "play: opening the game in a window (S scales the view, close the window to quit)"
  exec "$game" "$@"
fi

echo "play: no display; playing the headless demo tour"
rm -rf out/demo
mkdir -p out/demo
"$game" --headless --window 768x1024 \
  --data out/demo/data --cache out/demo/cache \
  --script host/demo/tour.vscript "$@" | tee out/demo/tour.log
echo "play: screenshots of every scene are in $(pwd)/out/demo/"
