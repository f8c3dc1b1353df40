#!/usr/bin/env bash
# Builds the whole suite with ThreadSanitizer in build/tsan, runs it, and prints
# every report that has a frame in the project's own code (its libraries and
# programs), once per distinct summary line and first project frame, with the
# program that showed it first: the test programs and the programs they start.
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
# Every process of the run, the programs the tests start included, writes its
# reports to a file of its own here (TSAN_OPTIONS log_path, set by the build).
logs="$build/tsan-logs"
rm -rf "$logs"
mkdir -p "$logs"
status=0
(cd "$build" && ctest -j "$jobs" --timeout 600 --output-on-failure) >"$log" 2>&1 || status=$?
root="$(pwd)/"
# One block per report: from its WARNING line to its SUMMARY line.
reports="$build/tsan-reports.txt"
: >"$reports"
shopt -s nullglob
files=("$logs"/tsan.*)
if [ ${#files[@]} -gt 0 ]; then
  awk -v root="$root" '
    # A frame of ours: in one of our libraries or programs, or in our sources.
    function ours_frame(l) {
      return l ~ /^ *#[0-9]+ / && (index(l, root) > 0 || l ~ /\((libtollan[^+ ]*|[^ ()]*(_tests|fuzz_[a-z_]+|tollan-[a-z]+))\+0x/)
    }
    # The program a report came from: the first frame in one of our programs.
    function program_of(l,   m) {
      if (match(l, /\([^ ()]*(_tests|fuzz_[a-z_]+|tollan-[a-z]+)\+0x/)) {
        m = substr(l, RSTART + 1, RLENGTH - 4); return m
      }
      return ""
    }
    FNR == 1 { open = 0; ignores = 0 }
    # A thread that ends inside a library the suppressions ignore ends its
    # process with the exit code of the sanitizer, without a SUMMARY line: it is
    # listed with the creation stack of the thread, once per place of creation.
    ignores && /^ *#[0-9]+ / {
      itext = itext $0 "\n"
      if (ifirst == "" && ours_frame($0)) { ifirst = $0; sub(/^ *#[0-9]+ /, "", ifirst) }
      if (iprog == "") iprog = program_of($0)
      next
    }
    ignores {
      ignores = 0
      key = "ignores @ " ifirst
      if (!(key in seen)) {
        seen[key] = 1
        printf "==== %s (%s)\n%sSUMMARY: ThreadSanitizer: thread finished with ignores enabled @ %s\n\n", \
          (iprog == "" ? "?" : iprog), FILENAME, itext, ifirst
      }
    }
    /^ThreadSanitizer: .*finished with ignores enabled/ { ignores = 1; itext = $0 "\n"; ifirst = ""; iprog = ""; next }
    /WARNING: ThreadSanitizer/ { open = 1; text = ""; first = ""; prog = "" }
    open {
      text = text $0 "\n"
      if (first == "" && ours_frame($0)) { first = $0; sub(/^ *#[0-9]+ /, "", first) }
      if (prog == "") prog = program_of($0)
      if ($0 ~ /^SUMMARY: ThreadSanitizer/) {
        open = 0
        key = $0 " @ " first
        if (first != "" && !(key in seen)) {
          seen[key] = 1
          printf "==== %s (%s)\n%s\n", (prog == "" ? "?" : prog), FILENAME, text
        }
      }
    }' "${files[@]}" >"$reports"
fi
count=$(grep -c '^SUMMARY: ThreadSanitizer' "$reports" || true)
cat "$reports"
grep -E 'tests passed|tests failed' "$log" || true
printf 'tsan: %d distinct reports in project code from %d processes with reports (ctest output: %s)\n' \
  "$count" "${#files[@]}" "$log"
[ "$count" -eq 0 ] && [ "$status" -eq 0 ]
