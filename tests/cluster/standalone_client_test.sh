#!/usr/bin/env bash
# The game's client against a standalone morvane-server (SQLite files, its own process): it takes the API
# token from MORVANE_API_TOKEN (never the command line), signs in to the cloud stand-ins on that server,
# plays, quits; after a restart of the server, the same device on a fresh data folder (a reinstall)
# finds the cloud save and goes on with it.
#   standalone_client_test.sh MORVANE_SERVER MORVANE WORK_DIR
set -euo pipefail
server=$1
client=$2
work=$3
rm -rf "$work"
mkdir -p "$work"

MORVANE_API_TOKEN=$(head -c 18 /dev/urandom | od -An -tx1 | tr -d ' \n')
export MORVANE_API_TOKEN
port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
url=http://127.0.0.1:$port
server_pid=

start_server() {
  # The log is kept across restarts: only this start's lines say whether it listens yet.
  local from=1
  [[ -f $work/server.log ]] && from=$(($(wc -l <"$work/server.log") + 1))
  "$server" --port "$port" --data-dir "$work/server" >>"$work/server.log" 2>&1 &
  server_pid=$!
  # Up to a minute: a loaded machine may take its time.
  for ((i = 0; i < 1200; i++)); do
    tail -n "+$from" "$work/server.log" 2>/dev/null | grep -q "listening on $url" && return 0
    sleep 0.05
  done
  echo "the server did not start:"
  cat "$work/server.log"
  exit 1
}
stop_server() {
  if [[ -n $server_pid ]]; then
    kill "$server_pid" 2>/dev/null || true
    wait "$server_pid" 2>/dev/null || true
    server_pid=
  fi
}
trap stop_server EXIT

play() {
  local name=$1 turns=$2 seed=$3
  if ! "$client" --headless --autoplay "$turns" --seed "$seed" --server "$url" --data-dir "$work/$name" \
    >"$work/$name.json" 2>"$work/$name.log"; then
    echo "the client failed ($name):"
    cat "$work/$name.json"
    tail -n 20 "$work/$name.log"
    exit 1
  fi
}

start_server
play first 40 7
stop_server
start_server
mkdir -p "$work/reinstalled"
cp "$work/first/game-service-device" "$work/reinstalled/"
play reinstalled 3 8

if python3 - "$work" <<'PY'
import json, sys
work = sys.argv[1]
first, again = (json.load(open(f"{work}/{name}.json")) for name in ("first", "reinstalled"))
log = open(f"{work}/first.log").read()
faults = []
for name, run in (("first", first), ("reinstalled", again)):
    if run["errors"]:
        faults.append(f"the {name} run logged errors: {run['errors']}")
if "Authentication to firebase completed" not in log:
    faults.append("the client did not sign in to the server's cloud stand-in")
if "Posted data on Saves/" not in log:
    faults.append("the client's save never reached the cloud stand-in")
left, went_on = first["final_state"], again["final_state"]
if left["status"] == "alive" and not again["games"]:
    if went_on["id"] != left["id"] or went_on["step"] != left["step"] + 3:
        faults.append(f"the reinstalled client did not go on with the cloud save: {left} then {went_on}")
print(json.dumps({"first_turns": first["turns"], "left_at": left["step"], "went_on_to": went_on["step"],
                  "faults": faults}))
sys.exit(1 if faults else 0)
PY
then
  exit 0
fi
# What the runs said about signing in and finding the save, for a failure seen only under load.
for name in first reinstalled; do
  echo "--- $name: sign-in, save and warning lines"
  grep -E 'auth|Auth|Save from|Downloaded|Nobody|warning|error' "$work/$name.log" | cut -c1-300 | tail -n 40 || true
done
echo "--- server: sign-ins, cloud and warning lines"
grep -E "signin|token|/cloud/|listening|warning|error" "$work/server.log" | tail -n 30 || true
exit 1
