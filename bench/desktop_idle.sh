#!/usr/bin/env bash
# The desktop game's share of a core on its menu at rest, in a real window under a virtual
# display: a fresh data folder, 8 s to settle, then the process's CPU time over 10 s, each
# renderer in turn, medians of RUNS runs (default 5).
#   bench/desktop_idle.sh [TOLVAR] [RUNS]
set -euo pipefail
tolvar=${1:-build/release/src/programs/tolvar}
runs=${2:-5}
ticks=$(getconf CLK_TCK)

cpu_seconds() { awk -v t="$ticks" '{print ($14 + $15) / t}' "/proc/$1/stat"; }

one_run() {  # renderer options -> percent of a core
  local folder pid before after
  folder=$(mktemp -d)
  xvfb-run -a -s "-screen 0 720x1280x24" "$tolvar" --data-dir "$folder" --lang en "$@" >/dev/null 2>&1 &
  local wrapper=$!
  sleep 8
  pid=$(pgrep -P $wrapper -x tolvar)
  before=$(cpu_seconds "$pid")
  sleep 10
  after=$(cpu_seconds "$pid")
  kill "$pid"
  wait $wrapper 2>/dev/null || true
  rm -rf "$folder"
  awk -v a="$before" -v b="$after" 'BEGIN {printf "%.2f\n", 100 * (b - a) / 10}'
}

median() { sort -g | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'; }

for renderer in software accelerated; do
  options=()
  [ "$renderer" = accelerated ] && options=(--accelerated)
  results=$(for _ in $(seq "$runs"); do one_run "${options[@]}"; done)
  echo "$renderer: $(echo "$results" | median) % of a core (runs: $(echo $results))"
done
