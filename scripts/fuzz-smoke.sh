#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (build/fuzz) and runs each one on its seed
# corpus. A crash, a hang, a sanitizer report or a broken reader invariant fails the
# run; the input that did it is kept in build/fuzz/artifacts/.
#   bash scripts/fuzz-smoke.sh            fuzz each target at random for FUZZ_SECONDS
#                                         (default 20; 300 before closing work on a reader)
#   bash scripts/fuzz-smoke.sh --replay   run every seed and kept input once, no random
#                                         inputs: deterministic, what the test command does
#   FUZZ_TARGETS="fuzz_a fuzz_b"          only these targets
set -euo pipefail
cd "$(dirname "$0")/.."

replay=0
if [ "${1:-}" = "--replay" ]; then
  replay=1
fi
seconds="${FUZZ_SECONDS:-20}"
build=build/fuzz
bash scripts/setup.sh --fuzz
source scripts/ccache-env.sh

CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DTOLLAN_FUZZ=ON -DTOLLAN_TESTS=OFF -DTOLLAN_BENCH=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" --target fuzz

seeds="$build/seeds"
rm -rf "$seeds" "$build/smoke"
"$build/bin/fuzz_seeds" "$seeds"
"$build/bin/fuzz_editor_seeds" "$seeds"
mkdir -p "$build/smoke" "$build/artifacts"

# The longest input a target's mutations make. libFuzzer's own guess is the
# largest seed, at most 1 MiB; the readers of the editor's documents, whose
# seeds are whole documents the editor writes (about 1.2 MB), take up to 2 MiB.
max_len_of() {
  case "$1" in
    fuzz_editor_project | fuzz_document_device) echo 2097152 ;;
    *) echo 0 ;;
  esac
}

targets="${FUZZ_TARGETS:-$(cat "$build/fuzz-targets.txt")}"
status=0
for target in $targets; do
  work="$build/smoke/$target"
  mkdir -p "$work"
  corpora=()
  # Targets whose inputs no writer of ours makes have no generated seeds.
  [ -d "$seeds/$target" ] && corpora+=("$seeds/$target")
  # Kept inputs (regressions, hand-made files) run every time.
  [ -d "fuzz/corpus/$target" ] && corpora+=("fuzz/corpus/$target")
  if [ "$replay" -eq 1 ]; then
    args=(-runs=0 "${corpora[@]}")
    limit=600
  else
    echo "fuzz-smoke: $target for ${seconds}s"
    args=(-max_total_time="$seconds" "$work" "${corpora[@]}")
    # The outer limit only catches a fuzzer that does not stop by itself.
    limit=$((seconds + 120))
  fi
  if timeout -k 10 "$limit" "$build/bin/$target" -timeout=10 -rss_limit_mb=2048 -max_len="$(max_len_of "$target")" \
      -print_final_stats=1 -artifact_prefix="$build/artifacts/$target-" "${args[@]}" >"$work.log" 2>&1; then
    if [ "$replay" -eq 1 ]; then
      echo "fuzz-replay: $target $(grep -Eo 'INITED.*|DONE.*' "$work.log" | tail -n 1)"
    else
      grep -E '^#[0-9]+[[:space:]]+DONE' "$work.log" | tail -n 1 || true
    fi
  else
    echo "fuzz: $target FAILED (log: $work.log)"
    tail -n 60 "$work.log"
    status=1
  fi
done

if [ "$status" -eq 0 ]; then
  if [ "$replay" -eq 1 ]; then
    echo "fuzz-replay: every target ran its seeds and kept inputs without a finding"
  else
    echo "fuzz-smoke: every target ran ${seconds}s without a finding"
  fi
fi
exit "$status"
