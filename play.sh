#!/usr/bin/env bash
# Sets everything up, builds the runtime and runs it.
set -euo pipefail
cd "$(dirname "$0")"
scripts/setup-deps.sh
jobs=$(nproc 2>/dev/null || echo 4)
cmake -S . -B build/play -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVT_TESTS=OFF >/dev/null
cmake --build build/play -j"$jobs"
exec build/play/vellumtide
