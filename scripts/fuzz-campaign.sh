#!/usr/bin/env bash
# A long fuzzing campaign, not part of CI: runs every fuzz target (or the ones
# named) for SECONDS each from the seed corpus the sample game gives, then
# prints runs, runs per second and findings per target.
#   scripts/fuzz-campaign.sh SECONDS [TARGET...]
# JOBS=N targets run at once (default 4). RUNS=N ends a target once it has run
# N inputs, if that comes before SECONDS, so that slow and fast targets alike
# reach a count. WORKERS=N runs N processes of each target at once over its
# one corpus, their runs summed (so JOBS x WORKERS cores are busy). The builds
# are made as test.sh makes them. Everything goes under build/fuzz-campaign
# (CAMPAIGN_DIR=DIR for another): the corpus grown in the run (corpus/T), the
# inputs that failed (findings/T) and each target's logs.
# A run that finds something starts again, so the time is always used up.
set -uo pipefail
cd "$(dirname "$0")/.."
[ $# -ge 1 ] && [ "$1" -gt 0 ] 2>/dev/null || { echo "usage: $0 SECONDS [TARGET...]" >&2; exit 2; }
seconds=$1
shift
jobs=${JOBS:-4}
runs_wanted=${RUNS:-0}
workers=${WORKERS:-1}
out=$(realpath -m "${CAMPAIGN_DIR:-build/fuzz-campaign}")

scripts/setup-deps.sh
cmake -S . -B build/test -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null && cmake --build build/test -j"$jobs" --target fuzz_seeds >/dev/null ||
  { echo "campaign: the normal build failed" >&2; exit 1; }
CC=clang CXX=clang++ cmake -S . -B build/fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVT_FUZZ=ON -DVT_TESTS=OFF \
  -DVT_FUZZ_SEED_WRITER="$PWD/build/test/fuzz/fuzz_seeds" >/dev/null && cmake --build build/fuzz -j"$jobs" >/dev/null ||
  { echo "campaign: the fuzz build failed" >&2; exit 1; }

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for f in fuzz/*_fuzz.cpp; do targets+=("$(basename "$f" .cpp)"); done
fi
rm -rf "$out"
mkdir -p "$out"
build/test/fuzz/fuzz_seeds "$out/seeds" "$out/corpus" || { echo "campaign: writing the seeds failed" >&2; exit 1; }

# The longest input of each target, as fuzz/CMakeLists.txt gives it.
max_len() { case $1 in save_fuzz) echo 1048576 ;; *) echo 65536 ;; esac; }

# One target for the whole time: runs, then the findings, on the last line.
campaign() {
  local t=$1 runs=0 start now left
  mkdir -p "$out/findings/$t"
  start=$(date +%s)
  while :; do
    now=$(date +%s)
    left=$((seconds - (now - start)))
    [ $left -le 0 ] && break
    local limit=()
    if [ "$runs_wanted" -gt 0 ]; then
      [ $runs -ge "$runs_wanted" ] && break
      limit=(-runs=$(( (runs_wanted - runs + workers - 1) / workers )))
    fi
    local w
    for ((w = 0; w < workers; ++w)); do
      UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 ASAN_OPTIONS=detect_leaks=1 \
        "build/fuzz/fuzz/$t" -max_total_time=$left "${limit[@]}" \
        -max_len="$(max_len "$t")" -timeout=10 -rss_limit_mb=1024 -print_final_stats=1 \
        -artifact_prefix="$out/findings/$t/" "$out/corpus/$t" "$out/seeds/$t" >>"$out/$t.$w.log" 2>&1 &
    done
    wait
    for ((w = 0; w < workers; ++w)); do
      local n
      n=$(grep -a 'stat::number_of_executed_units' "$out/$t.$w.log" | tail -1 | awk '{print $2}')
      runs=$((runs + ${n:-0}))
      # The stats line of a run that ended on a finding is the next run's no more.
      echo "stat::number_of_executed_units: 0" >>"$out/$t.$w.log"
    done
  done
  local found
  found=$(find "$out/findings/$t" -type f | wc -l)
  echo "$t $runs $(( $(date +%s) - start )) $found" >"$out/$t.result"
}

echo "campaign: ${#targets[@]} targets, $seconds s each, $jobs at a time, $workers process(es) each; logs in $out"
running=0
for t in "${targets[@]}"; do
  campaign "$t" &
  running=$((running + 1))
  if [ $running -ge "$jobs" ]; then
    wait -n
    running=$((running - 1))
  fi
done
wait

status=0
printf '%-22s %12s %10s %9s\n' target runs runs/s findings
for t in "${targets[@]}"; do
  read -r name runs took found <"$out/$t.result"
  printf '%-22s %12d %10d %9d\n' "$name" "$runs" $((runs / (took > 0 ? took : 1))) "$found"
  [ "$found" -eq 0 ] || status=1
done
[ $status -eq 0 ] || echo "campaign: findings are in $out/findings"
exit $status
