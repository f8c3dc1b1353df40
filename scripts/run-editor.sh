#!/usr/bin/env bash
# Sets up what is missing, builds the editor and runs it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
source scripts/ccache-env.sh
cmake -S . -B build/editor -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTOLLAN_TESTS=OFF -DTOLLAN_BENCH=OFF
cmake --build build/editor -j "$(nproc)"
# The host program that runs the editor does not exist yet: list what was built.
echo "Built libraries:"
find build/editor/bundle/lib -maxdepth 1 -name '*.so' -printf '  %f\n' | sort
