#!/usr/bin/env bash
# Whole-process figures of morvane-server under slow and busy clients (release build; needs wrk):
#   1. 500 sockets that trickle a request head one byte a second and never finish it (each reopened at
#      once when the server cuts it off), while fresh requests are timed: all answered, p99 under 100 ms;
#   2. wrk -c64 on the story move (keep-alive) while fresh requests are timed: wrk has no time-outs and
#      the fresh requests' p99 stays under 50 ms.
#   bench/server_load.sh [build/bin] [seconds]
set -euo pipefail
bin="${1:-$(dirname "$0")/../build/bin}"
seconds="${2:-20}"
work="$(mktemp -d)"
token="Bench!Token@0123456789abcdefghijklmnopq"
source "$(dirname "$0")/../scripts/scratch-server.sh"
trap 'scratch_server_stop; rm -rf "$work"' EXIT
scratch_server_start "$bin/morvane-server" "$work" "$token"
server=$SCRATCH_SERVER_PID
port=$SCRATCH_SERVER_PORT
echo "server pid $server on port $port"

echo "== 500 slow sockets, fresh requests timed for ${seconds}s"
"$bin/morvane-server-probe" slow --port "$port" --sockets 500 --seconds "$seconds" || true

echo "== wrk -c64 on POST /players/move, fresh requests timed beside it"
"$bin/morvane-server-probe" state --port "$port" --token "$token" >"$work/state.json"
cat >"$work/move.lua" <<LUA
wrk.method = "POST"
wrk.headers["Content-Type"] = "application/json"
wrk.headers["Authorization"] = "$token"
wrk.body = io.open("$work/state.json"):read("*a")
LUA
"$bin/morvane-server-probe" fresh --port "$port" --seconds "$((seconds - 2))" >"$work/fresh.json" &
prober=$!
wrk -t4 -c64 -d"${seconds}s" --timeout 2s --latency -s "$work/move.lua" "http://127.0.0.1:$port/players/move" |
  grep -E "Latency|Req/Sec|requests in|Requests/sec|Socket errors|Non-2xx|  50%|  90%|  99%"
wait $prober || true
echo "fresh requests beside wrk: $(cat "$work/fresh.json")"
echo "server RSS at the end: $(awk '/VmRSS/ {print $2, $3}' /proc/$server/status)"
