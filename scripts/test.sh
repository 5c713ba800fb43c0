#!/usr/bin/env bash
# Sets everything up and runs every test: the unit and scene tests under AddressSanitizer and
# UBSan, the browser tests, each parser's fuzzer for a bounded time, and one short benchmark
# pass. What two phases need is built once (the asset pack, the Release player and benchmarks
# in build/release) and nothing is rebuilt that did not change. Each phase starts with a
# heading and the time since the start; the run ends on "N passed, N failed" (the desktop and
# browser test counts) and exits non-zero on any failure.
#
#   VELMORA_JOBS   parallel jobs for builds, tests and fuzzers (default: every core)
#   FUZZ_SECONDS   seconds per fuzzer (default 20, or 10 on fewer than 4 cores)
#   BENCH_MEMORY_CYCLES  scene cycles of bench_memory (default 10)
#   BENCH_TOUR_LOOPS     tour loops of bench_tour_loop (default 2)
set -euo pipefail
cd "$(dirname "$0")/.."

jobs=${VELMORA_JOBS:-$(nproc)}
export VELMORA_JOBS=$jobs
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
mkdir -p build

started=$(date +%s)
phase=""
phases_passed=()
tests_passed=0
tests_failed=0
failed_phases=()

elapsed() {
  local s=$(( $(date +%s) - started ))
  printf '%02d:%02d' $(( s / 60 )) $(( s % 60 ))
}
begin() {
  [ -n "$phase" ] && phases_passed+=("$phase")
  phase=$1
  echo "== [$(elapsed)] $phase =="
}
# A ctest log's "X% tests passed, F tests failed out of T" line, added to the counts; a log
# without one (the run never got that far) counts as one failure.
count_ctest() {
  local line
  line=$(sed -n 's/.*tests passed, \([0-9]*\) tests failed out of \([0-9]*\).*/\1 \2/p' "$1" | tail -1)
  if [ -z "$line" ]; then
    tests_failed=$(( tests_failed + 1 ))
    return
  fi
  set -- $line
  tests_passed=$(( tests_passed + $2 - $1 ))
  tests_failed=$(( tests_failed + $1 ))
}
finish() {
  local rc=$?
  trap - EXIT
  if [ $rc -ne 0 ] && [ -n "$phase" ]; then
    # The phase that stopped the run is not a test count, so it counts as one failure.
    failed_phases+=("$phase")
    tests_failed=$(( tests_failed + 1 ))
  elif [ -n "$phase" ]; then
    phases_passed+=("$phase")
  fi
  echo "== [$(elapsed)] done =="
  local IFS=,
  echo "phases passed: ${phases_passed[*]:-none}"
  if [ ${#failed_phases[@]} -gt 0 ]; then
    echo "phases failed: ${failed_phases[*]}"
    [ $rc -ne 0 ] || rc=1
  fi
  echo "$tests_passed passed, $tests_failed failed"
  exit $rc
}
trap finish EXIT
# A run stopped by a signal is a failed run, reported as one.
trap 'exit 130' INT
trap 'exit 143' TERM

# A test phase records its failures and lets the run go on, so one run shows every failure;
# a build or set-up phase that fails stops it. A phase without a test count of its own (the
# fuzzers, the benchmarks) adds its one failure: test_failed 1.
test_failed() {
  failed_phases+=("$phase")
  tests_failed=$(( tests_failed + ${1:-0} ))
  phase=""
}

begin setup
bash scripts/setup.sh --test

# One Release build serves every phase that wants one: it draws the asset pack (which the
# sanitizer build's tests, the browser build and the benchmarks all read), and makes the
# player the browser's frames are compared with and the benchmarks.
begin "desktop build (Release: asset pack, player, benchmarks)"
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELMORA_TESTS=OFF -DVELMORA_BENCH=ON \
  -DVELMORA_ASSETS=ON >/dev/null
release_targets=(velmora2 velmora_assets)
[ -n "$(ls bench/*.cpp 2>/dev/null)" ] && release_targets+=(velmora_benches)
cmake --build build/release -j "$jobs" --target "${release_targets[@]}"

begin "desktop build (sanitizers)"
cmake -S . -B build/debug -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVELMORA_SANITIZE=ON -DVELMORA_BENCH=OFF \
  -DVELMORA_PREBUILT_ASSETS="$(pwd)/build/release/assets" >/dev/null
cmake --build build/debug -j "$jobs"

begin "desktop tests"
costs=build/debug/Testing/Temporary/CTestCostData.txt
if [ ! -f "$costs" ]; then
  mkdir -p "$(dirname "$costs")"
  { grep -v '^#' scripts/ctest-slow.txt | awk '{ print $1, 1, $2 }'; echo ---; } >"$costs"
fi
# ctest runs one test per core, each with its own llvmpipe: two rasteriser threads apiece keep
# the machine from running cores x cores threads (which starved the real-time waits). ctest
# starts the slowest first: by the times it keeps in build/debug, or on a first run by
# scripts/ctest-slow.txt.
(cd build/debug && LP_NUM_THREADS="${LP_NUM_THREADS:-2}" ctest --output-on-failure -j "$jobs" --timeout 600) 2>&1 |
  tee build/ctest.log && ctest_rc=0 || ctest_rc=$?
count_ctest build/ctest.log
[ $ctest_rc -eq 0 ] || test_failed

# The browser build: the engine's unit tests under node, then the page end to end in Debian's
# headless Chromium, its frames compared with this build's player. The wasm libraries are
# built once into a cache outside the repo (scripts/web-setup.sh) and reused after that.
begin "browser build and tests"
rm -f build/web-ctest.log
VELMORA_WEB_ASSETS=build/release/assets VELMORA_DESKTOP_PLAYER=build/release/host/velmora2 \
  bash scripts/web.sh --test && web_rc=0 || web_rc=$?
if [ -f build/web-ctest.log ]; then
  count_ctest build/web-ctest.log
else
  tests_failed=$(( tests_failed + 1 ))
fi
[ $web_rc -eq 0 ] || test_failed

# Fuzzers: clang with libFuzzer, engine parsers only, as many at once as there are jobs.
if [ -n "$(ls fuzz/*.cpp 2>/dev/null)" ]; then
  begin "fuzzers"
  cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DVELMORA_FUZZ=ON -DVELMORA_TESTS=OFF -DVELMORA_BENCH=OFF -DVELMORA_ASSETS=OFF >/dev/null
  cmake --build build/fuzz -j "$jobs" --target velmora_fuzzers
  fuzz_default=20
  [ "$jobs" -lt 4 ] && fuzz_default=10
  bash scripts/run-fuzzers.sh build/fuzz/fuzz "${FUZZ_SECONDS:-$fuzz_default}" "$jobs" || test_failed 1
fi

# Benchmarks: a short pass in the Release build, so the figures are real.
if [ -n "$(ls bench/*.cpp 2>/dev/null)" ]; then
  begin "benchmarks"
  bench_failed=0
  for b in build/release/bench/bench_*; do
    [ -x "$b" ] || continue
    args=(--benchmark_min_time=0.1)
    # Fifty cycles of every scene take minutes; the README's figure is a run of its own.
    [ "$(basename "$b")" = bench_memory ] && args=("${BENCH_MEMORY_CYCLES:-10}")
    [ "$(basename "$b")" = bench_tour_loop ] && args=("${BENCH_TOUR_LOOPS:-2}")
    echo "-- $(basename "$b") ${args[*]}"
    "$b" "${args[@]}" || { echo "bench: $(basename "$b") FAILED"; bench_failed=1; }
  done
  [ $bench_failed -eq 0 ] || test_failed 1
fi
