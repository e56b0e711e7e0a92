#!/usr/bin/env bash
# Memory of morvane-server over many rounds of the malformed set (morvane-server-probe malformed), sent
# by eight clients at once so that many threads take part: the resident size after each round should
# level off, not keep growing.
#   bench/server_soak.sh [build/bin] [rounds] [sets per client and round]
set -euo pipefail
bin="${1:-$(dirname "$0")/../build/bin}"
rounds="${2:-20}"
sets="${3:-5}"
work="$(mktemp -d)"
token="Soak!Token@0123456789abcdefghijklmnopqrs"
source "$(dirname "$0")/../scripts/scratch-server.sh"
trap 'scratch_server_stop; rm -rf "$work"' EXIT
scratch_server_start "$bin/morvane-server" "$work" "$token"
server=$SCRATCH_SERVER_PID
port=$SCRATCH_SERVER_PORT
rss() { awk '/VmRSS/ {print $2}' "/proc/$server/status"; }
echo "round  RSS (kB)  threads"
echo "start  $(rss)  $(ls /proc/$server/task | wc -l)"
for round in $(seq "$rounds"); do
  clients=()
  for _ in $(seq 8); do
    "$bin/morvane-server-probe" malformed --port "$port" --token "$token" --rounds "$sets" 2>/dev/null &
    clients+=($!)
  done
  for client in "${clients[@]}"; do
    wait "$client" || echo "round $round: unexpected answers (see morvane-server-probe malformed)"
  done
  echo "$round  $(rss)  $(ls /proc/$server/task | wc -l)"
done
