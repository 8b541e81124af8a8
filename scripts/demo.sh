#!/usr/bin/env bash
# Plays the sample game's scripted demo without a display, from a build folder
# that holds vellumtide and samplegame: writes the game into BUILD/sample, runs
# the demo headless under a time limit and writes the PNG captures of its
# chosen frames into BUILD/captures. Exits with the runtime's status.
#   scripts/demo.sh BUILD [--check]
# With --check it also fails unless every listed frame was captured.
set -euo pipefail
build=$(cd "${1:?usage: scripts/demo.sh BUILD [--check]}" && pwd)
check=0
[ "${2:-}" = "--check" ] && check=1
if [ $check -eq 1 ]; then
  # A check is a test: it keeps its single-instance lock in a runtime folder
  # of its own, so that it never meets a game being played on the machine,
  # nor another check running at the same time.
  runtime=$(mktemp -d)
  trap 'rm -rf "$runtime"' EXIT
  export XDG_RUNTIME_DIR=$runtime
fi
"$build/tools/samplegame/samplegame" "$build/sample"
cd "$build/sample"
rm -rf ../captures
mkdir -p ../captures
frames=$(cat demo-frames.txt)
status=0
VELLUMTIDE_HEADLESS=1 VELLUMTIDE_INPUT=demo-input.txt VELLUMTIDE_CAPTURE=../captures \
  VELLUMTIDE_CAPTURE_FRAMES="$frames" VELLUMTIDE_SEED=1 VELLUMTIDE_FAKE_CLOCK=1 \
  timeout 300 ../vellumtide || status=$?
echo "demo: captures in $build/captures"
if [ $check -eq 1 ] && [ $status -eq 0 ]; then
  want=$(echo "$frames" | tr ',' '\n' | grep -c .)
  got=$(find ../captures -name '*.png' | wc -l)
  if [ "$got" -ne "$want" ]; then
    echo "demo: $got captures of the $want frames listed" >&2
    exit 1
  fi
fi
exit $status
