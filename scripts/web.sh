#!/usr/bin/env bash
# The game in a web browser: sets up (scripts/setup.sh, scripts/web-setup.sh), builds the asset
# pack on the desktop and the page for WebAssembly + WebGL, and serves it on 127.0.0.1.
#
#   bash scripts/web.sh            build, then serve on http://127.0.0.1:8080/ (PORT=... to change)
#   bash scripts/web.sh --build    build only; the page is build/web/web/index.html
#   bash scripts/web.sh --test     build with the tests and run them: the engine's unit tests
#                                  under node, the page end to end in headless Chromium
#   bash scripts/web.sh --figures  frame times and load times, browser beside desktop, and the
#                                  load under emulated Fast 4G and Slow 4G
#
# VELMORA_WEB_ASSETS names a desktop build's assets/ to use (default: build/release's, made
# here); VELMORA_DESKTOP_PLAYER the desktop player whose frames the browser's are compared with.
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$(pwd)
mode=${1:-serve}
jobs=${VELMORA_JOBS:-$(nproc)}

# The browser tests build GoogleTest for wasm from the test set-up's sources.
if [ "$mode" = --test ]; then bash scripts/setup.sh --test; else bash scripts/setup.sh; fi
# The set-up's lines go on to stderr as they come. Not through `tee /dev/stderr`: that opens
# the file anew, and where stderr is a log file it truncates the log written so far.
prefix=""
while IFS= read -r line; do
  printf '%s\n' "$line" >&2
  case $line in "web-prefix: "*) prefix=${line#web-prefix: } ;; esac
done < <(bash scripts/web-setup.sh)
wait $! || { echo "web: scripts/web-setup.sh failed" >&2; exit 1; }
[ -n "$prefix" ] || { echo "web: the wasm libraries are not set up" >&2; exit 1; }

desktop_build=${VELMORA_DESKTOP_BUILD:-build/release}
targets=()
[ -z "${VELMORA_WEB_ASSETS:-}" ] && targets+=(velmora_assets)
if [ -z "${VELMORA_DESKTOP_PLAYER:-}" ] && { [ "$mode" = --test ] || [ "$mode" = --figures ]; }; then
  targets+=(velmora2)
fi
if [ ${#targets[@]} -gt 0 ]; then
  cmake -S . -B "$desktop_build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELMORA_BENCH=OFF -DVELMORA_TESTS=OFF >/dev/null
  cmake --build "$desktop_build" -j "$jobs" --target "${targets[@]}"
fi
assets=$(realpath "${VELMORA_WEB_ASSETS:-$desktop_build/assets}")
player=$(realpath "${VELMORA_DESKTOP_PLAYER:-$desktop_build/host/velmora2}" 2>/dev/null || true)

export NODE_PATH=/usr/share/nodejs   # emscripten's JS optimiser needs Debian's acorn
tests=OFF
[ "$mode" = --test ] && tests=ON
emcmake cmake -S . -B build/web -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELMORA_TESTS=$tests \
  -DVELMORA_WEB_PREFIX="$prefix" -DVELMORA_WEB_ASSETS="$assets" -DVELMORA_DESKTOP_PLAYER="$player" \
  "-DCMAKE_CROSSCOMPILING_EMULATOR=/usr/bin/node;--no-experimental-fetch" >/dev/null
cmake --build build/web -j "$jobs"
page="$repo/build/web/web"

case "$mode" in
  --build)
    echo "web: the page is $page/index.html (serve the folder over http)"
    ;;
  --test)
    (cd build/web && ctest --output-on-failure -j "$jobs" --timeout 900) | tee build/web-ctest.log
    ;;
  --figures)
    VELMORA_WEB_PAGE="$page" VELMORA_DESKTOP_PLAYER="$player" node web/tests/figures.mjs
    # The load on a phone's mobile network: bytes and seconds to the main screen, the make-up.
    VELMORA_WEB_PAGE="$page" node web/tests/network-figures.mjs
    ;;
  serve|*)
    port=${PORT:-8080}
    echo "web: serving http://127.0.0.1:$port/ (Ctrl-C stops)"
    exec python3 -m http.server --bind 127.0.0.1 --directory "$page" "$port"
    ;;
esac
