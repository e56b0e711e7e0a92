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
"$bin/morvane-server" --port 0 --data-dir "$work/data" --token "$token" >"$work/out" 2>"$work/log" &
server=$!
trap 'kill $server 2>/dev/null; wait $server 2>/dev/null; rm -rf "$work"' EXIT
for _ in $(seq 100); do grep -q listening "$work/out" 2>/dev/null && break; sleep 0.05; done
port="$(sed -n 's/^listening on http:\/\/[^:]*:\([0-9]*\)$/\1/p' "$work/out" | head -1)"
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
