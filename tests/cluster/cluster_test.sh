#!/usr/bin/env bash
# Three morvane-server processes on one PostgreSQL behind haproxy (deploy/haproxy.cfg). The game's client
# plays and quits; then players play whole games through the balancer while one server is killed and the
# database is restarted under them; then the client's device on a fresh folder finds its cloud save. No
# player, turn or cloud save is lost, the restart was seen as 503s and got over, every server served
# players, and no ID token reached the balancer's log.
#   cluster_test.sh MORVANE_SERVER MORVANE SOURCE_DIR WORK_DIR
set -euo pipefail
server=$1
client=$2
source=$3
work=$4
here=$(dirname "$0")

if ! command -v haproxy >/dev/null; then
  echo "SKIP: haproxy is not installed (scripts/bootstrap installs it)"
  exit 77
fi
# A database an interrupted run left behind goes before its folder does.
[[ -f $work/pg/instance ]] && "$source/scripts/pg-scratch" stop "$work/pg"
rm -rf "$work"
mkdir -p "$work"
CLUSTER_DIR=$work CLUSTER_SERVER=$server CLUSTER_SOURCE=$source
# shellcheck source=../../scripts/local-cluster.sh
source "$source/scripts/local-cluster.sh"
if ! cluster_start_postgres; then
  echo "SKIP: PostgreSQL cannot start on this machine"
  exit 77
fi

show_logs() {
  for log in "$work"/server*.log "$work/haproxy.log" "$work/client.log"; do
    echo "== $log"
    tail -n 15 "$log" || true
  done
}
trap 'status=$?; ((status == 0)) || show_logs; cluster_stop; exit $status' EXIT

for n in 1 2 3; do cluster_start_server "$n"; done
cluster_start_balancer

# The game's client plays from an empty folder through the balancer and quits, leaving its save in the
# cloud stand-in.
"$client" --headless --autoplay 40 --seed 5 --server "$CLUSTER_URL" --data-dir "$work/client" \
  >"$work/client.json" 2>"$work/client.log" || {
  echo "the game's client failed before the breaks:"
  cat "$work/client.json"
  exit 1
}

pg="$source/scripts/pg-scratch"
python3 "$here/play_through_balancer.py" "$CLUSTER_URL" --players 6 --seconds 16 \
  --at 3 "kill -9 ${CLUSTER_PID[2]}" \
  --at 6 "$pg pause $work/pg && sleep 3 && $pg resume $work/pg" >"$work/players.json" || {
  cat "$work/players.json"
  exit 1
}

# After the breaks, the same device on a fresh folder (a reinstall) finds that save and goes on with it.
mkdir -p "$work/reinstalled"
cp "$work/client/game-service-device" "$work/reinstalled/"
"$client" --headless --autoplay 3 --seed 6 --server "$CLUSTER_URL" --data-dir "$work/reinstalled" \
  >"$work/reinstalled.json" 2>"$work/reinstalled.log" || {
  echo "the game's client failed after the breaks:"
  cat "$work/reinstalled.json"
  exit 1
}

python3 - "$work" "$CLUSTER_URL" <<'PY'
import json, re, sys
work, url = sys.argv[1:3]
players = json.load(open(f"{work}/players.json"))
client = json.load(open(f"{work}/client.json"))
again = json.load(open(f"{work}/reinstalled.json"))
faults = []
if players.get("status_503", 0) == 0:
    faults.append("the database restart was never answered 503")
for name, run in (("first", client), ("reinstalled", again)):
    if run["errors"]:
        faults.append(f"the game's {name} client logged errors: {run['errors']}")
left, went_on = client["final_state"], again["final_state"]
if left["status"] == "alive" and not again["games"] and (went_on["id"] != left["id"] or went_on["step"] != left["step"] + 3):
    faults.append(f"the reinstalled client did not go on with the cloud save: {left} then {went_on}")
if "?auth=" in open(f"{work}/haproxy.log").read():
    faults.append("the balancer's log shows ID tokens")
served = {}
for n in (1, 2, 3):
    with open(f"{work}/server{n}.log") as log:
        served[n] = sum(1 for line in log if re.search(r"POST /players/(move|select_variant)", line))
    if served[n] == 0:
        faults.append(f"server {n} answered no story request")
print(json.dumps({"turns": players.get("turns"), "games": players.get("games"), "purchases": players.get("purchases"),
                  "answered_503": players.get("status_503", 0), "answered_502": players.get("status_502", 0),
                  "connection_failures": players.get("connection_failures", 0),
                  "story_requests_per_server": served, "client_left_at": left["step"],
                  "reinstalled_went_on_to": went_on["step"], "seconds": players["seconds"], "faults": faults}))
sys.exit(1 if faults else 0)
PY
