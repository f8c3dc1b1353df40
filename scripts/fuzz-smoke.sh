#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (build/fuzz) and runs each one for a short
# while on its seed corpus. A crash, a hang, a sanitizer report or a broken reader
# invariant fails the run; the input that did it is kept in build/fuzz/artifacts/.
#   FUZZ_SECONDS=<n>  seconds per target (default 20)
set -euo pipefail
cd "$(dirname "$0")/.."

seconds="${FUZZ_SECONDS:-20}"
build=build/fuzz
export CCACHE_DIR="${CCACHE_DIR:-$PWD/build/.ccache}"

CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DTOLLAN_FUZZ=ON -DTOLLAN_TESTS=OFF -DTOLLAN_BENCH=OFF
cmake --build "$build" -j "$(nproc)" --target fuzz

seeds="$build/seeds"
rm -rf "$seeds" "$build/smoke"
"$build/bin/fuzz_seeds" "$seeds"
mkdir -p "$build/smoke" "$build/artifacts"

status=0
while read -r target; do
  [ -n "$target" ] || continue
  work="$build/smoke/$target"
  mkdir -p "$work"
  corpora=()
  # Targets whose inputs no writer of ours makes have no generated seeds.
  [ -d "$seeds/$target" ] && corpora+=("$seeds/$target")
  # Kept inputs (regressions, hand-made files) run first, every time.
  [ -d "fuzz/corpus/$target" ] && corpora+=("fuzz/corpus/$target")
  echo "fuzz-smoke: $target for ${seconds}s"
  # The outer limit only catches a fuzzer that does not stop by itself.
  if timeout -k 10 $((seconds + 120)) "$build/bin/$target" -max_total_time="$seconds" -timeout=10 \
      -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$build/artifacts/$target-" \
      "$work" "${corpora[@]}" >"$work.log" 2>&1; then
    grep -E '^#[0-9]+[[:space:]]+DONE' "$work.log" | tail -n 1 || true
  else
    echo "fuzz-smoke: $target FAILED (log: $work.log)"
    tail -n 60 "$work.log"
    status=1
  fi
done <"$build/fuzz-targets.txt"

if [ "$status" -eq 0 ]; then
  echo "fuzz-smoke: every target ran ${seconds}s without a finding"
fi
exit "$status"
