#!/usr/bin/env bash
# Sets up what is missing, builds the editor and runs it.
set -euo pipefail
caller_dir=$PWD
cd "$(dirname "$0")/.."
editor_root=$PWD
bash scripts/setup.sh
source scripts/ccache-env.sh
cmake -S . -B build/editor -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTOLLAN_TESTS=OFF -DTOLLAN_BENCH=OFF
cmake --build build/editor -j "$(nproc)"
# The host program: it finds the editor's bundle from its own libraries'
# path; a document file may be given (relative to where this was started).
cd "$caller_dir"
exec "$editor_root/build/editor/bin/tollan-editor" "$@"
