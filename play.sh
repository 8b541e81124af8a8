#!/usr/bin/env bash
# Sets everything up, builds the runtime and the bundled sample game, and plays
# it: in a window when there is a display, otherwise a scripted demo, headless,
# that writes PNG captures of chosen frames (scripts/demo.sh).
set -euo pipefail
cd "$(dirname "$0")"
scripts/setup-deps.sh
jobs=$(nproc 2>/dev/null || echo 4)
cmake -S . -B build/play -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVT_TESTS=OFF >/dev/null
cmake --build build/play -j"$jobs" --target vellumtide samplegame
if [ "${VELLUMTIDE_HEADLESS:-}" = 1 ] || { [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; }; then
  exec scripts/demo.sh build/play
fi
# The game folder is the working directory; saves and settings stay in
# build/play/sample/user_data from one run to the next.
build/play/tools/samplegame/samplegame build/play/sample
cd build/play/sample
exec ../vellumtide
