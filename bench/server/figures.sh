#!/usr/bin/env bash
# The figures of docs/server.md, measured on this machine with tolvar-server and
# tolvar-load as an operator runs them: each run three times, the median printed (with the
# three runs). Needs a Release build, redis-server and redis-cli, and for the DynamoDB
# runs the stand-in (scripts/setup installs it). Takes about a quarter of an hour; run it
# on a quiet machine (the line before the figures says how busy it was).
#   bench/server/figures.sh [--build DIR] [--against SERVER] [--only NAME...]
#     NAME: load, cluster, dynamo, stalling, flood, costs, log, redis-outage, failover,
#     backup, bodies, nesting
#     --against SERVER: another tolvar-server binary (an older build) run in turn with
#     this one in the load, cluster, dynamo and stalling figures, so both see the same
#     machine
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
build="$here/build/release"
only=()
against=
while [ $# -gt 0 ]; do
  case "$1" in
    --build) build=$(cd "$2" && pwd); shift ;;
    --against) against=$2; shift ;;
    --only) shift; while [ $# -gt 0 ] && [ "${1#--}" = "$1" ]; do only+=("$1"); shift; done; continue ;;
    -h|--help) sed -n '2,12p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "figures.sh: unknown option $1" >&2; exit 2 ;;
  esac
  shift
done
server="$build/src/programs/tolvar-server"
load="$build/src/programs/tolvar-load"
[ -x "$server" ] && [ -x "$load" ] || { echo "figures.sh: build tolvar-server and tolvar-load first ($build)" >&2; exit 2; }
work=$(mktemp -d)
services="$work/services.env"
pids=()
cleanup() {
  for pid in "${pids[@]}"; do
    kill -9 "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  bash "$here/scripts/test-services" stop "$services" >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT
bash "$here/scripts/test-services" start "$services" >/dev/null
. "$services"
wanted() { [ ${#only[@]} -eq 0 ] || printf '%s\n' "${only[@]}" | grep -qx "$1"; }
median() { tr ' ' '\n' | grep -v '^$' | sort -g | awk '{v[NR]=$1} END {print v[int((NR+1)/2)]}'; }
listening() { (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }
free_port() {
  local port
  while port=$((10000 + RANDOM % 12000)); listening "$port"; do :; done
  echo "$port"
}
seconds_since() { awk -v began="$1" -v now="$(date +%s.%N)" 'BEGIN {printf "%.2f", now - began}'; }

# Starts a server with the flags; its port goes to $port, its pid to $pid. The load tool's
# players call far faster than a person, so the limit of calls per player is lifted
# (where the build has one), unless $throttled is set.
throttled=
start_server() {
  port=$(free_port)
  local limits=()
  [ -n "$throttled" ] || ! "$server" --help | grep -q -- --calls-per-player-rate || limits=(--calls-per-player-rate 0)
  "$server" --listen "127.0.0.1:$port" --secret-file "$work/secret" "${limits[@]}" "$@" \
    2>>"$work/server.log" &
  pid=$!
  pids+=("$pid")
  # A first guest identity, which any build of the server answers.
  for _ in $(seq 100); do
    curl -fs -X POST -H 'X-Amz-Target: AWSCognitoIdentityService.GetId' \
      -d '{"IdentityPoolId":"ap-northeast-2:tolvar-local"}' "http://127.0.0.1:$port/" >/dev/null 2>&1 && return 0
    sleep 0.05
  done
  echo "figures.sh: the server did not start: $(tail -2 "$work/server.log")" >&2; exit 1
}
stop_server() { kill "$1"; wait "$1" 2>/dev/null || true; }
# One load run; its output goes to $work/run.out.
run_load() { "$load" "$@" >"$work/run.out" 2>/dev/null || true; }
rate_of() { sed -n 's/.* s: \([0-9.]*\) per second.*/\1/p' "$work/run.out"; }
p99_of() { awk -v f="$1" '$0 ~ "^"f" " {print $(NF-1)}' "$work/run.out"; }
lost_of() { sed -n 's/.*records, \([0-9]*\) missing; [0-9]* saves, \([0-9]*\) missing.*/\1 \2/p' "$work/run.out" | awk '{print $1 + $2}'; }
# Three runs of a command that prints "RATE P99" (with --against, three of each server in
# turn); prints the medians and the runs.
three() {
  local rates="" p99s="" otherRates="" otherP99s="" ours=$server
  for _ in 1 2 3; do
    server=$ours
    read -r rate p99 < <("$@")
    rates="$rates $rate"
    p99s="$p99s $p99"
    if [ -n "$against" ]; then
      server=$against
      read -r rate p99 < <("$@")
      otherRates="$otherRates $rate"
      otherP99s="$otherP99s $p99"
    fi
  done
  server=$ours
  echo "$(echo "$rates" | median)/s (runs:$rates), p99 $(echo "$p99s" | median) ms (runs:$p99s)"
  [ -z "$against" ] || echo "    against: $(echo "$otherRates" | median)/s (runs:$otherRates), p99 $(echo "$otherP99s" | median) ms (runs:$otherP99s)"
}

# A run with the rankings at a Redis (server or cluster node): the address, the function
# whose p99 counts, then tolvar-load's flags.
rankings_run() {
  local redis=$1 function=$2
  shift 2
  start_server --store "sqlite:$work/rankings-$RANDOM.db" --ranking "redis:$redis"
  run_load --server "http://127.0.0.1:$port" --seconds 8 "$@"
  stop_server "$pid"
  echo "$(rate_of) $(p99_of "$function")"
}

echo "machine: $(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg) before the runs"

if wanted load; then
  sqlite_run() {
    start_server --store "sqlite:$work/load-$RANDOM.db"
    run_load --server "http://127.0.0.1:$port" --players 200 --seconds 8 "$@"
    stop_server "$pid"
    echo "$(rate_of) $(p99_of 'all calls')"
  }
  echo "SQLite, full mix, 200 players, as fast as answered: $(three sqlite_run)"
  echo "SQLite, full mix, 200 players, 6,000/s offered: $(three sqlite_run --rate 6000)"
  redis-cli -u "redis://$TOLVAR_TEST_REDIS" flushall >/dev/null
  "$load" --seed-redis "$TOLVAR_TEST_REDIS" --seed-players 10000 --seconds 0.1 --players 1 --server http://127.0.0.1:1 \
    >/dev/null 2>&1 || true
  echo "Redis, records only, 200 players: $(three rankings_run "$TOLVAR_TEST_REDIS" tolvar-score-to-cache --players 200 --mix records)"
  echo "Redis, leaderboard of 220 boards x 10,000, one player: $(three rankings_run "$TOLVAR_TEST_REDIS" tolvar-leaderboard --players 1 --mix leaderboard)"
fi

if wanted cluster; then
  "$load" --seed-redis "$TOLVAR_TEST_REDIS_CLUSTER" --seed-players 10000 --seconds 0.1 --players 1 \
    --server http://127.0.0.1:1 >/dev/null 2>&1 || true
  echo "Redis Cluster, records only, 200 players: $(three rankings_run "$TOLVAR_TEST_REDIS_CLUSTER" tolvar-score-to-cache --players 200 --mix records)"
  echo "Redis Cluster, leaderboard, one player: $(three rankings_run "$TOLVAR_TEST_REDIS_CLUSTER" tolvar-leaderboard --players 1 --mix leaderboard)"
fi

if wanted dynamo && [ -n "${TOLVAR_TEST_DYNAMODB:-}" ]; then
  export AWS_ACCESS_KEY_ID=figures AWS_SECRET_ACCESS_KEY=figures
  dynamo_run() {
    local servers=$1 flags=() server_pids=()
    for _ in $(seq "$servers"); do
      start_server --store "dynamodb:$TOLVAR_TEST_DYNAMODB" --ranking "redis:$TOLVAR_TEST_REDIS"
      flags+=(--server "http://127.0.0.1:$port")
      server_pids+=("$pid")
    done
    run_load "${flags[@]}" --players 200 --seconds 8
    for p in "${server_pids[@]}"; do stop_server "$p"; done
    echo "$(rate_of) $(p99_of 'all calls')"
  }
  echo "DynamoDB stand-in + Redis, full mix, 200 players, one server: $(three dynamo_run 1)"
  echo "DynamoDB stand-in + Redis, full mix, 200 players, three servers: $(three dynamo_run 3)"
fi

if wanted stalling; then
  # Twenty seconds, so the players' start-up weighs little in the p99 of their calls.
  stalling_run() {
    start_server --store "sqlite:$work/stall-$RANDOM.db"
    run_load --server "http://127.0.0.1:$port" --players 200 --seconds 20 --rate 2000 "$@"
    stop_server "$pid"
    echo "$(rate_of) $(p99_of 'all calls')"
  }
  echo "2,000/s offered, unloaded: $(three stalling_run)"
  echo "2,000/s offered, 1,000 idle and 300 trickling connections: $(three stalling_run --idle 1000 --trickle 300)"
fi

if wanted flood; then
  # One player flooding its leaderboard on 64 connections from the address of the first 50
  # honest players, with the server's limits as they ship.
  flood_run() {
    local throttled=yes
    start_server --store "sqlite:$work/flood-$RANDOM.db"
    run_load --server "http://127.0.0.1:$port" --players 100 --seconds 20 --rate 2000 "$@"
    stop_server "$pid"
    echo "$(rate_of) $(p99_of 'all calls')"
    sed -n 's/^flood: /    flood: /p' "$work/run.out" >&2
  }
  echo "2,000/s offered by 100 players, unloaded: $(three flood_run)"
  echo "2,000/s offered by 100 players, one more flooding on 64 connections: $(three flood_run --flood 64)"
fi

if wanted costs; then
  # What the wire's mends may cost, for --against: the full mix on SQLite, and record
  # reports on the cluster with its rankings emptied first (a build before the names moved
  # into their boards' keys keeps them elsewhere).
  sqlite_full() {
    start_server --store "sqlite:$work/costs-$RANDOM.db"
    run_load --server "http://127.0.0.1:$port" --players 200 --seconds 8
    stop_server "$pid"
    echo "$(rate_of) $(p99_of 'all calls')"
  }
  cluster_records() {
    for node in $(redis-cli -u "redis://$TOLVAR_TEST_REDIS_CLUSTER" cluster nodes | awk '$3 ~ /master/ && $3 !~ /fail/ {print $2}'); do
      node=${node%@*}
      redis-cli -p "${node#*:}" flushall >/dev/null
    done
    rankings_run "$TOLVAR_TEST_REDIS_CLUSTER" tolvar-score-to-cache --players 200 --mix records
  }
  echo "SQLite, full mix, 200 players, as fast as answered: $(three sqlite_full)"
  echo "Redis Cluster, records only, 200 players, from empty rankings: $(three cluster_records)"
fi

if wanted nesting; then
  # The resident size after a full-mix run, then after 4,000 requests of 60,000 nested
  # brackets each, sent 8 at a time.
  start_server --store "sqlite:$work/nesting.db"
  rss() { awk '/VmRSS/ {print $2}' "/proc/$pid/status"; }
  run_load --server "http://127.0.0.1:$port" --players 200 --seconds 8
  steady=$(rss)
  head -c 60000 /dev/zero | tr '\0' '[' >"$work/nested.json"
  seq 4000 | xargs -P 8 -I{} curl -s -o /dev/null -X POST -H 'X-Amz-Target: AWSCognitoIdentityService.GetId' \
    --data-binary "@$work/nested.json" "http://127.0.0.1:$port/"
  echo "4,000 bodies of 60,000 brackets after a full-mix run: resident $steady KiB after the run, $(rss) KiB after them"
  stop_server "$pid"
fi

if wanted log; then
  # The write-ahead log's largest size over four 8-second runs of 200 players.
  start_server --store "sqlite:$work/log.db"
  ( while kill -0 "$pid" 2>/dev/null; do stat -c %s "$work/log.db-wal" 2>/dev/null || true; sleep 0.1; done ) \
    >"$work/log-sizes" &
  for _ in 1 2 3 4; do run_load --server "http://127.0.0.1:$port" --players 200 --seconds 8; done
  kill -9 "$pid"
  wait "$pid" 2>/dev/null || true
  sleep 0.3
  echo "largest log over 4 x 8 s: $(sort -n "$work/log-sizes" | tail -1) bytes; database $(stat -c %s "$work/log.db") bytes"
  began=$(date +%s.%N)
  start_server --store "sqlite:$work/log.db"
  echo "start after SIGKILL, to its first answer: $(seconds_since "$began") s"
  run_load --server "http://127.0.0.1:$port" --players 200 --seconds 8
  began=$(date +%s.%N)
  stop_server "$pid"
  echo "stop on SIGTERM after a run: $(seconds_since "$began") s"
fi

if wanted redis-outage; then
  # Redis killed outright 2 s into a records run and started again on its port 2 s later,
  # with its append-only file synced at every write, as docs/server.md says to run it.
  redis_port=$(free_port)
  redis_flags=(--bind 127.0.0.1 --port "$redis_port" --save "" --dir "$work" --appendonly yes --appendfsync always)
  redis-server "${redis_flags[@]}" >"$work/redis.log" 2>&1 &
  redis_pid=$!
  pids+=("$redis_pid")
  sleep 0.3
  start_server --store "sqlite:$work/outage.db" --ranking "redis:127.0.0.1:$redis_port"
  run_load --server "http://127.0.0.1:$port" --players 50 --seconds 8 --mix records &
  loader=$!
  sleep 2
  kill -9 "$redis_pid"
  wait "$redis_pid" 2>/dev/null || true
  sleep 2
  redis-server "${redis_flags[@]}" >>"$work/redis.log" 2>&1 &
  pids+=($!)
  wait "$loader" || true
  stop_server "$pid"
  echo "Redis down from 2 s to 4 s: $(grep -E '^(answered|failed) each second' "$work/run.out" | tr '\n' ';') lost $(lost_of)"
fi

if wanted failover; then
  # Each player on a board of its own, so that those of the other shards are seen going
  # on; the primary killed is the one of the slot where rankings of an earlier build kept
  # every nickname.
  start_server --store "sqlite:$work/failover.db" --ranking "redis:$TOLVAR_TEST_REDIS_CLUSTER"
  run_load --server "http://127.0.0.1:$port" --players 200 --seconds 10 --mix records --own-board &
  loader=$!
  sleep 3
  slot=$(redis-cli -u "redis://$TOLVAR_TEST_REDIS_CLUSTER" cluster keyslot names)
  victim=$(redis-cli -u "redis://$TOLVAR_TEST_REDIS_CLUSTER" cluster nodes | awk -v slot="$slot" '
    $3 ~ /master/ && $3 !~ /fail/ {
      for (i = 9; i <= NF; ++i) { n = split($i, r, "-"); if (n == 1) r[2] = r[1]; if (slot >= r[1] && slot <= r[2]) { print $2; exit } }
    }')
  victim_port=${victim#*:}
  victim_port=${victim_port%@*}
  kill -9 "$(redis-cli -p "$victim_port" info server | tr -d '\r' | sed -n 's/process_id://p')"
  wait "$loader" || true
  stop_server "$pid"
  echo "a primary killed at 3 s: $(grep -E '^(answered|failed) each second' "$work/run.out" | tr '\n' ';') lost $(lost_of)"
fi

if wanted backup; then
  start_server --store "sqlite:$work/backup.db"
  run_load --server "http://127.0.0.1:$port" --players 200 --seconds 8
  run_load --server "http://127.0.0.1:$port" --players 200 --seconds 8 --rate 2000 &
  loader=$!
  sleep 3
  began=$(date +%s.%N)
  "$server" --store "sqlite:$work/backup.db" --backup-to "$work/copy.db" 2>/dev/null
  took=$(seconds_since "$began")
  wait "$loader" || true
  stop_server "$pid"
  echo "backup under 2,000/s: $(stat -c %s "$work/copy.db") bytes in $took s; the run's p99 $(p99_of 'all calls') ms, lost $(lost_of)"
fi

if wanted bodies; then
  # Four connections at once, each sending a chunked body of 16 KiB chunks until the
  # server stops it (a 512 MiB body each, were it read whole).
  start_server --store "sqlite:$work/bodies.db"
  rss() { awk '/VmRSS/ {print $2}' "/proc/$pid/status"; }
  before=$(rss)
  chunk=$(printf '4000\r\n%s\r\n' "$(head -c 16384 /dev/zero | tr '\0' x)")
  senders=()
  for _ in 1 2 3 4; do
    (
      exec 3<>"/dev/tcp/127.0.0.1/$port"
      printf 'POST /2015-03-31/functions/tolvar-user/invocations HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n' >&3
      for _ in $(seq 32768); do printf '%s' "$chunk" >&3 || break; done
    ) 2>/dev/null &
    senders+=($!)
  done
  for sender in "${senders[@]}"; do wait "$sender" || true; done
  echo "four 512 MiB chunked bodies at once: resident $before KiB before, $(rss) KiB after"
  stop_server "$pid"
fi
