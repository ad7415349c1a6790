#!/usr/bin/env bash
# The desktop game's resident memory over long play, in a real window under a virtual
# display: bench/screens_tour.play played ROUNDS times over (about 61 s a round; the default
# 60 is an hour) in LANG; the peak (/usr/bin/time -v) and the resident size every 30 s.
#   bench/desktop_memory.sh [TOLVAR] [LANG] [ROUNDS]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
tolvar=${1:-build/release/src/programs/tolvar}
lang=${2:-en}
rounds=${3:-60}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
{
  printf 'device-id memory-%s\nlang %s\nsetting isPlayTutorial 1\nuser pgs 60\nuser ham 0\nuser coin 100000\n' "$lang" "$lang"
  echo "until menu within 5"
  echo "repeat $rounds"
  cat "$here/screens_tour.play"
  echo "end"
} > "$work/tour.play"
xvfb-run -a -s "-screen 0 720x1280x24" /usr/bin/time -v "$tolvar" --script "$work/tour.play" \
  > "$work/out" 2> "$work/time" &
wrapper=$!
sleep 3
pid=$(pgrep -P "$(pgrep -P $wrapper -x time)" -x "$(basename "$tolvar")" || true)
samples=()
while [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; do
  samples+=("$(awk '/VmRSS/ {printf "%.1f", $2 / 1024}' "/proc/$pid/status" 2>/dev/null)")
  sleep 30
done
wait $wrapper || { tail -3 "$work/out"; exit 1; }
peak=$(awk '/Maximum resident/ {printf "%.1f", $6 / 1024}' "$work/time")
echo "$lang, $rounds rounds: peak $peak MB; every 30 s: ${samples[*]} MB"
