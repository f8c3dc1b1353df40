#!/usr/bin/env bash
# Sets up what is missing, builds everything with the sanitizers, and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
jobs=$(nproc)
export CCACHE_DIR="${CCACHE_DIR:-$PWD/build/.ccache}"
cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTOLLAN_SANITIZE=ON -DTOLLAN_BENCH=ON
cmake --build build/test -j "$jobs"
# The benchmarks are compiled here, against the libraries just built, so they do not rot;
# they are measured in a Release build of their own (see the README), never here.
cmake --build build/test -j "$jobs" --target bench
# Every reader of outside bytes, fuzzed briefly on its seed corpus (clang, libFuzzer).
FUZZ_SECONDS="${FUZZ_SECONDS:-10}" bash scripts/fuzz-smoke.sh
cd build/test
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j "$jobs" --timeout 120
