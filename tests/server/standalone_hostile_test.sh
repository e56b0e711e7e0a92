#!/usr/bin/env bash
# The standalone morvane-server against the malformed set (JSON nested 100,000 deep on every route that
# reads JSON, numbers of any size, absurd states, lengths that disagree, oversized heads and bodies):
# every request is answered as expected, the process lives through it, and stops cleanly afterwards.
#   standalone_hostile_test.sh MORVANE_SERVER SERVER_PROBE
set -euo pipefail
server_bin="$1"
probe_bin="$2"
work="$(mktemp -d)"
token="Hostile!Token@0123456789abcdefghijklmnop"
"$server_bin" --port 0 --data-dir "$work/data" --token "$token" >"$work/out" 2>"$work/log" &
server=$!
trap 'kill $server 2>/dev/null || true; rm -rf "$work"' EXIT
for _ in $(seq 200); do grep -q listening "$work/out" 2>/dev/null && break; sleep 0.05; done
port="$(sed -n 's/^listening on http:\/\/[^:]*:\([0-9]*\)$/\1/p' "$work/out" | head -1)"
[[ -n "$port" ]] || { echo "the server did not start"; cat "$work/log"; exit 1; }
"$probe_bin" malformed --port "$port" --token "$token" --rounds 2
kill -0 "$server" || { echo "the server died"; exit 1; }
kill -TERM "$server"
wait "$server"
echo "standalone server: malformed set answered, process lived and stopped cleanly"
