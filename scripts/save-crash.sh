#!/usr/bin/env bash
# Saves killed at random moments, not part of CI. A child saves slot 0 of the
# sample game without end and gets kill -9 after a random wait (15 to 115 ms,
# the child's start taking about 15); after each kill, slot 0 must load, hold
# exactly the bytes of one of the saves written, and user_data must hold at
# most one temporary file.
#   scripts/save-crash.sh [TRIALS]   (default 1000), in a fresh folder
#   FULL_DISK=1 scripts/save-crash.sh [TRIALS]
#     as root: user_data is a tmpfs with room for the slot and one save more,
#     then a filler takes the room of that one save; the trials run on it, and
#     once the filler goes the next save must succeed.
# Prints the count of whole slots and the most temporary files seen.
set -uo pipefail
cd "$(dirname "$0")/.."
trials=${1:-1000}
bin=$PWD/build/test/bench/save_crash
cmake -S . -B build/test -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null && cmake --build build/test -j6 --target save_crash >/dev/null ||
  { echo "save-crash: the build failed" >&2; exit 1; }
game=$(mktemp -d)
mounted=0
cleanup() {
  [ $mounted -eq 1 ] && umount "$game/user_data"
  rm -rf "$game"
}
trap cleanup EXIT
mkdir -p "$game/user_data"
cd "$game"
RANDOM=${SEED:-1}

"$bin" once 1 || { echo "save-crash: the first save failed" >&2; exit 1; }
save_bytes=$(stat -c %s user_data/SaveData01.dat)
if [ "${FULL_DISK:-0}" = 1 ]; then
  [ "$(id -u)" -eq 0 ] || { echo "save-crash: FULL_DISK needs root" >&2; exit 1; }
  page=4096
  pages=$(( (save_bytes + page - 1) / page ))
  # The slot and one more save, each rounded up to pages, and two pages over.
  mount -t tmpfs -o size=$(( (2 * pages + 2) * page )) vt-save-crash "$game/user_data" || exit 1
  mounted=1
  "$bin" once 2 || { echo "save-crash: a save on the small disk failed" >&2; exit 1; }
  echo "save-crash: user_data is a tmpfs of $(( (2 * pages + 2) * page )) bytes; a save is $save_bytes bytes"
fi

# Each trial: the child saves until it is killed at a random moment.
whole=0 bad=0 most=0 left=0 moneys=() trial_base=0
run_trials() {
  local n=$1 i out temps
  for ((i = 0; i < n; ++i)); do
    "$bin" loop $(( (trial_base + i) * 1000 )) &
    local pid=$!
    sleep "$(printf '0.%03d' $(( RANDOM % 101 + 15 )))"
    kill -9 $pid
    wait $pid 2>/dev/null
    if out=$("$bin" check); then whole=$((whole + 1)); else bad=$((bad + 1)); echo "trial $i: $out"; fi
    temps=${out##*temps=}
    [ "$temps" -gt $most ] && most=$temps
    [ "$temps" -gt 0 ] && left=$((left + 1))
    moneys+=("$(echo "$out" | sed -n 's/.*money=\([0-9]*\).*/\1/p')")
  done
  trial_base=$((trial_base + n))
}

status=0
run_trials "$trials"
distinct=$(printf '%s\n' "${moneys[@]}" | sort -u | wc -l)
echo "save-crash: $trials trials: $whole whole slots, $bad others; $distinct different saves found; a temporary file left after $left kills, at most $most at once"
[ $bad -eq 0 ] && [ $most -le 1 ] || status=1

if [ "${FULL_DISK:-0}" = 1 ]; then
  # Take the room of one save: a save must now fail and keep the slot whole.
  free=$(df -B1 --output=avail user_data | tail -1)
  leftover=$(find user_data -name '*.tmp*' -printf '%s\n' | awk '{s += $1} END {print s + 0}')
  head -c $(( free + leftover - save_bytes / 2 )) /dev/zero >user_data/filler 2>/dev/null
  if "$bin" once 3; then echo "save-crash: a save succeeded on a full disk"; status=1; fi
  "$bin" check >/dev/null || { echo "save-crash: a failed save damaged the slot"; status=1; }
  whole=0 bad=0 left=0 moneys=()
  run_trials 50
  distinct=$(printf '%s\n' "${moneys[@]}" | sort -u | wc -l)
  echo "save-crash: 50 trials on the full disk: $whole whole slots, $bad others; $distinct different saves found; a temporary file left after $left kills, at most $most at once"
  [ $bad -eq 0 ] || status=1
  rm -f user_data/filler
  if "$bin" once 4 && out=$("$bin" check) && [ "${out#*money=}" = "4 temps=0" ]; then
    echo "save-crash: with the room of one save free again, the next save succeeded ($out)"
  else
    echo "save-crash: the save after the filler went failed"
    status=1
  fi
fi
exit $status
