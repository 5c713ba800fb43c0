#!/usr/bin/env bash
# Runs every fuzzer in a folder for a bounded time each, seeded from fuzz/corpus/<name>,
# up to JOBS of them at once (default 1). Each one's log is printed when it fails.
#
#   run-fuzzers.sh DIR [SECONDS [JOBS]]
set -euo pipefail
dir=$1
seconds=${2:-20}
jobs=${3:-1}
root="$(cd "$(dirname "$0")/.." && pwd)"

fuzz_one() {   # fuzz_one FUZZER: 0 when it found nothing in its time
  local f=$1 name work seeds=() dict=() rc=0
  name=$(basename "$f")
  work=$(mktemp -d)
  [ -d "$root/fuzz/corpus/$name" ] && seeds=("$root/fuzz/corpus/$name")
  [ -f "$root/fuzz/$name.dict" ] && dict=("-dict=$root/fuzz/$name.dict")
  "$f" "$work" "${seeds[@]}" "${dict[@]}" -max_total_time="$seconds" -rss_limit_mb=2048 \
    -malloc_limit_mb=512 -print_final_stats=0 >"$work.log" 2>&1 || rc=$?
  if [ $rc -eq 0 ]; then
    echo "fuzz: $name ran ${seconds}s, nothing found"
  else
    echo "fuzz: $name FAILED"
    tail -40 "$work.log"
  fi
  rm -rf "$work" "$work.log"
  return $rc
}

fuzzers=()
for f in "$dir"/fuzz_*; do
  [ -x "$f" ] && fuzzers+=("$f")
done
[ ${#fuzzers[@]} -gt 0 ] || { echo "fuzz: no fuzzer in $dir" >&2; exit 1; }

status=0
pids=()
for f in "${fuzzers[@]}"; do
  # Keep at most JOBS running: wait for the oldest before starting another.
  if [ ${#pids[@]} -ge "$jobs" ]; then
    wait "${pids[0]}" || status=1
    pids=("${pids[@]:1}")
  fi
  fuzz_one "$f" &
  pids+=($!)
done
for p in "${pids[@]}"; do
  wait "$p" || status=1
done
exit $status
