#!/usr/bin/env bash
# Sets everything up and runs every test: the unit and scene tests under AddressSanitizer and
# UBSan, each parser's fuzzer for a bounded time, and one short benchmark pass.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh

jobs=$(nproc)
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy

cmake -S . -B build/debug -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVELMORA_SANITIZE=ON -DVELMORA_BENCH=OFF
cmake --build build/debug -j "$jobs"
mkdir -p build
# ctest runs one test per core, each with its own llvmpipe: two rasteriser threads apiece keep
# the machine from running cores x cores threads (which starved the real-time waits).
(cd build/debug && LP_NUM_THREADS="${LP_NUM_THREADS:-2}" ctest --output-on-failure -j "$jobs" --timeout 600) | tee build/ctest.log
total=$(sed -n 's/.*tests passed, \([0-9]*\) tests failed out of \([0-9]*\).*/\2/p' build/ctest.log | tail -1)

# The browser build: the engine's unit tests under node, then the page end to end in Debian's
# headless Chromium, its frames compared with this build's player. The wasm libraries are
# built once into a cache outside the repo (scripts/web-setup.sh) and reused after that.
VELMORA_WEB_ASSETS=build/debug/assets VELMORA_DESKTOP_PLAYER=build/debug/host/velmora2 \
  bash scripts/web.sh --test
web_total=$(sed -n 's/.*tests passed, \([0-9]*\) tests failed out of \([0-9]*\).*/\2/p' build/web-ctest.log | tail -1)
total=$(( ${total:-0} + ${web_total:-0} ))

# Fuzzers: clang with libFuzzer, engine parsers only.
if [ -n "$(ls fuzz/*.cpp 2>/dev/null)" ]; then
  cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DVELMORA_FUZZ=ON -DVELMORA_TESTS=OFF -DVELMORA_BENCH=OFF -DVELMORA_ASSETS=OFF
  cmake --build build/fuzz -j "$jobs" --target velmora_fuzzers
  bash scripts/run-fuzzers.sh build/fuzz/fuzz "${FUZZ_SECONDS:-20}"
fi

# Benchmarks: a short pass in an optimised build, so the figures are real.
if [ -n "$(ls bench/*.cpp 2>/dev/null)" ]; then
  cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELMORA_TESTS=OFF -DVELMORA_ASSETS=OFF
  cmake --build build/bench -j "$jobs" --target velmora_benches
  for b in build/bench/bench/bench_*; do
    [ -x "$b" ] && "$b" --benchmark_min_time=0.2
  done
fi
echo "all tests passed"
echo "${total:-0} passed, 0 failed"
