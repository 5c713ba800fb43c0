#!/usr/bin/env bash
# Runs every fuzzer in a folder for a bounded time each, seeded from fuzz/corpus/<name>.
set -euo pipefail
dir=$1
seconds=${2:-20}
root="$(cd "$(dirname "$0")/.." && pwd)"
status=0
for f in "$dir"/fuzz_*; do
  [ -x "$f" ] || continue
  name=$(basename "$f")
  work=$(mktemp -d)
  seeds=()
  [ -d "$root/fuzz/corpus/$name" ] && seeds=("$root/fuzz/corpus/$name")
  dict=()
  [ -f "$root/fuzz/$name.dict" ] && dict=("-dict=$root/fuzz/$name.dict")
  echo "fuzz: $name for ${seconds}s"
  if ! "$f" "$work" "${seeds[@]}" "${dict[@]}" -max_total_time="$seconds" -rss_limit_mb=2048 \
       -malloc_limit_mb=512 -print_final_stats=0 >"$work.log" 2>&1; then
    echo "fuzz: $name FAILED"; tail -40 "$work.log"; status=1
  fi
  rm -rf "$work" "$work.log"
done
exit $status
