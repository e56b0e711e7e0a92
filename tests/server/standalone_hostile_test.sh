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
source "$(dirname "$0")/../../scripts/scratch-server.sh"
trap 'scratch_server_stop; rm -rf "$work"' EXIT
scratch_server_start "$server_bin" "$work" "$token"
server=$SCRATCH_SERVER_PID
port=$SCRATCH_SERVER_PORT
"$probe_bin" malformed --port "$port" --token "$token" --rounds 2
kill -0 "$server" || { echo "the server died"; exit 1; }
kill -TERM "$server"
wait "$server"
SCRATCH_SERVER_PID=
echo "standalone server: malformed set answered, process lived and stopped cleanly"
