#!/usr/bin/env bash
# Sets up what is missing, builds everything with the sanitizers, and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
started=$(date +%s)
bash scripts/setup.sh
jobs=$(nproc)
source scripts/ccache-env.sh
cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTOLLAN_SANITIZE=ON -DTOLLAN_BENCH=ON -DTOLLAN_JACK_APART=ON >/dev/null
# The benchmarks are measured in a Release build of their own (see the README), never
# here. With four cores or more they are compiled here too, against the libraries just
# built, so that they do not rot: their compiles fill the cores the tests' last ones
# leave. On fewer cores nothing is left to fill, and they would cost the run minutes.
targets=(all)
if (( jobs >= 4 )); then targets+=(bench); fi
cmake --build build/test -j "$jobs" --target "${targets[@]}"
# Every reader of outside bytes runs its seeds and kept inputs once, as CTest tests of
# this build (fuzz_replay.*): deterministic; random fuzzing (clang, libFuzzer, see
# scripts/fuzz-smoke.sh) is done before a reader's work is closed, not here.
# Each test process adds how many test cases it ran to the tally.
tally="$PWD/build/test/test-tally.txt"
: > "$tally"
export TOLLAN_TEST_TALLY="$tally"
# The end-to-end programs (label "e2e": a JACK server, the editor and the instrument)
# run after the others, in a run of their own: beside sanitized programs on every core
# a JACK server without real-time scheduling can lose a message, beside each other they
# are mostly waiting: one more than the cores (three on two cores use 87 % of them, two
# 66 %), at most four, within the JACK fixture's six server slots; one on one core.
status=0
(cd build/test && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j "$jobs" --timeout 120 -LE e2e) \
  2>&1 | tee build/test/ctest.log || status=$?
e2e_jobs=$(( jobs + 1 < 4 ? jobs + 1 : 4 ))
(( jobs > 1 )) || e2e_jobs=1
(cd build/test && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j "$e2e_jobs" --timeout 120 -L e2e) \
  2>&1 | tee build/test/ctest-e2e.log || status=$?
# CTest counts shards and programs; the tally counts test cases.
cases=$(awk '{ n += $1 } END { print n + 0 }' "$tally")
elapsed=$(( $(date +%s) - started ))
printf 'run-tests: %d test cases; %dm%02ds wall-clock on %s cores\n' "$cases" $((elapsed / 60)) $((elapsed % 60)) "$jobs"
# CTest's summaries close the output.
grep -E 'tests passed|tests failed|Total Test time' build/test/ctest.log build/test/ctest-e2e.log || true
exit "$status"
