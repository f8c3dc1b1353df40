#!/usr/bin/env bash
# Sets up what is missing, builds everything with the sanitizers, and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
started=$(date +%s)
bash scripts/setup.sh
jobs=$(nproc)
source scripts/ccache-env.sh
cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTOLLAN_SANITIZE=ON -DTOLLAN_BENCH=ON >/dev/null
# The benchmarks are compiled here too, against the libraries just built, so they do not
# rot; they are measured in a Release build of their own (see the README), never here.
# One build for both, so that their compiles fill the cores the tests' last ones leave.
cmake --build build/test -j "$jobs" --target all bench
# Every reader of outside bytes runs its seeds and kept inputs once, as CTest tests of
# this build (fuzz_replay.*): deterministic; random fuzzing (clang, libFuzzer, see
# scripts/fuzz-smoke.sh) is done before a reader's work is closed, not here.
# The programs that start a JACK server (label "jack") run one after another at normal
# priority, beside the others, which run niced: a JACK server without real-time
# scheduling must not be starved by sanitized programs, and the cores need not idle
# while the end-to-end tests wait on the wire. Their output follows the others'.
status=0
(cd build/test && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -L '^jack$' --timeout 120) \
  > build/test/ctest-jack.log 2>&1 &
jack=$!
(cd build/test && QT_QPA_PLATFORM=offscreen nice -n 19 ctest --output-on-failure -LE '^jack$' -j "$jobs" --timeout 120) \
  2>&1 | tee build/test/ctest.log || status=$?
wait "$jack" || status=$?
cat build/test/ctest-jack.log
# CTest counts shards; the programs count their test cases, all cores at once (each
# listing loads a whole sanitizer-built program, most of a second).
cases=$(printf '%s\n' build/test/bin/*_tests \
  | QT_QPA_PLATFORM=offscreen xargs -P "$jobs" -I{} sh -c '"$1" --gtest_list_tests 2>/dev/null | grep -c "^  " || true' count {} \
  | awk '{ n += $1 } END { print n + 0 }')
elapsed=$(( $(date +%s) - started ))
printf 'run-tests: %d test cases; %dm%02ds wall-clock on %s cores\n' "$cases" $((elapsed / 60)) $((elapsed % 60)) "$jobs"
# CTest's summaries close the output: the others', then the JACK programs'.
grep -hE 'tests passed|tests failed|Total Test time' build/test/ctest.log build/test/ctest-jack.log || true
exit "$status"
