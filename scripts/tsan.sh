#!/usr/bin/env bash
# Builds the whole suite with ThreadSanitizer in build/tsan, runs it, and prints
# every report that has a frame in the project's own code (its libraries and
# programs), once per distinct summary line, with the test that showed it first.
# Not part of the test command: run it before closing work on the threads.
#   scripts/tsan.sh [jobs]   (default 4)
set -euo pipefail
cd "$(dirname "$0")/.."
jobs="${1:-4}"
bash scripts/setup.sh >/dev/null
source scripts/ccache-env.sh
build=build/tsan
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTOLLAN_TSAN=ON -DTOLLAN_BENCH=OFF >/dev/null
cmake --build "$build" -j "$jobs"
log="$build/tsan-ctest.log"
status=0
# Verbose: every test's output, each line behind its test's number.
(cd "$build" && ctest -V -j "$jobs" --timeout 600) >"$log" 2>&1 || status=$?
root="$(pwd)/"
# One block per report: from its WARNING line to its SUMMARY line, per test.
reports="$build/tsan-reports.txt"
awk -v root="$root" '
  # A frame of ours: in one of our libraries or programs, or in our sources.
  function ours_frame(l) {
    return l ~ /^ *#[0-9]+ / && (index(l, root) > 0 || l ~ /\((libtollan[^+ ]*|[^ ()]*(_tests|fuzz_[a-z_]+|tollan-[a-z]+))\+0x/)
  }
  match($0, /^[0-9]+: /) {
    id = substr($0, 1, RLENGTH - 2); line = substr($0, RLENGTH + 1)
    if (line ~ /^Test command: /) { name[id] = line }
    if (line ~ /WARNING: ThreadSanitizer/) { open[id] = 1; text[id] = ""; first[id] = "" }
    if (open[id]) {
      text[id] = text[id] line "\n"
      if (first[id] == "" && ours_frame(line)) { f = line; sub(/^ *#[0-9]+ /, "", f); first[id] = f }
      if (line ~ /^SUMMARY: ThreadSanitizer/) {
        open[id] = 0
        key = line " @ " first[id]
        if (first[id] != "" && !(key in seen)) {
          seen[key] = 1
          printf "==== %s\n%s\n", name[id], text[id]
        }
      }
    }
  }' "$log" >"$reports"
count=$(grep -c '^SUMMARY: ThreadSanitizer' "$reports" || true)
cat "$reports"
grep -E 'tests passed|tests failed' "$log" || true
printf 'tsan: %d distinct reports in project code (all output: %s)\n' "$count" "$log"
[ "$count" -eq 0 ] && [ "$status" -eq 0 ]
