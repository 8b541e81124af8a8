#!/usr/bin/env bash
# Sets everything up, builds and runs the whole test suite:
#   1. the normal build, warnings as errors, every test, and the sample game's
#      demo as ./play.sh plays it without a display;
#   2. AddressSanitizer + UndefinedBehaviorSanitizer, every test;
#   3. ThreadSanitizer, the thread and message tests (label "thread");
#   4. the fuzz targets for a fixed number of runs each (when clang is there).
# ./test.sh --quick runs step 1 only. VT_JOBS=N limits the parallel jobs (all
# cores by default).
set -euo pipefail
cd "$(dirname "$0")"
scripts/setup-deps.sh

jobs=${VT_JOBS:-$(nproc 2>/dev/null || echo 4)}
export VELLUMTIDE_HEADLESS=1
quick=0
[ "${1:-}" = "--quick" ] && quick=1

build() {  # dir, cmake options...
  local dir=$1
  shift
  cmake -S . -B "$dir" -DVT_WERROR=ON "$@" >/dev/null
  cmake --build "$dir" -j"$jobs"
}

echo "== normal build"
build build/test -DCMAKE_BUILD_TYPE=RelWithDebInfo
ctest --test-dir build/test -j"$jobs" --output-on-failure --timeout 300
echo "== the sample game's demo, as ./play.sh plays it without a display"
scripts/demo.sh build/test --check
[ $quick -eq 1 ] && exit 0

echo "== address and undefined-behaviour sanitizers"
build build/asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVT_SANITIZE=address
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 LSAN_OPTIONS=suppressions=$PWD/scripts/lsan.supp UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build/asan -j"$jobs" --output-on-failure --timeout 600

echo "== thread sanitizer (thread and message tests)"
build build/tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVT_SANITIZE=thread
TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1:suppressions=$PWD/scripts/tsan.supp \
  ctest --test-dir build/tsan -j"$jobs" -L thread --output-on-failure --timeout 600

if command -v clang++ >/dev/null; then
  echo "== fuzz targets"
  CC=clang CXX=clang++ build build/fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVT_FUZZ=ON -DVT_TESTS=OFF \
    -DVT_FUZZ_SEED_WRITER="$PWD/build/test/fuzz/fuzz_seeds"
  ctest --test-dir build/fuzz -j"$jobs" -L fuzz --output-on-failure --timeout 600
fi
echo "== all tests passed"
