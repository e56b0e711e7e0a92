#!/usr/bin/env bash
# The story move through the load balancer (deploy/haproxy.cfg) with three morvane-server processes on
# one PostgreSQL (fsync on, as in production) against the same balancer with two of them taken out:
# wrk -c64 for each, the figures side by side and their ratio. Each server runs on processors of its own
# (PER_SERVER of them, as if on a small machine of its own; the balancer, the database and wrk share the
# rest), so that one server cannot use the processors the other two would bring. Two loads:
#   stateless  a move without a player key: the story server's work alone, nothing stored;
#   stored     each request a move of one of 64 players with his key: the answer written to his row.
#   bench/cluster_wrk.sh [build/bin] [seconds] [connections] [PER_SERVER, default 1]
set -euo pipefail
source_dir=$(cd "$(dirname "$0")/.." && pwd)
bin=${1:-$source_dir/build/bin}
seconds=${2:-15}
connections=${3:-64}
per_server=${4:-1}
work=$(mktemp -d)
command -v wrk >/dev/null || { echo "wrk is not installed (scripts/bootstrap installs it)"; exit 1; }

CLUSTER_DIR=$work CLUSTER_SERVER=$bin/morvane-server CLUSTER_SOURCE=$source_dir CLUSTER_DATABASE_POOL=16
# shellcheck source=../scripts/local-cluster.sh
source "$source_dir/scripts/local-cluster.sh"
cluster_start_postgres --durable
trap 'cluster_stop; rm -rf "$work"' EXIT
# The access log would measure the log writer: the figures are the servers'.
echo "access_log = false" >>"$work/server.toml"
cpus=$(nproc)
if ((cpus >= 3 * per_server + 4)); then
  for n in 1 2 3; do CLUSTER_CPUS[$n]=$((per_server * (n - 1)))-$((per_server * n - 1)); done
  others=$((3 * per_server))-$((cpus - 1))
else
  echo "too few processors to give each server its own: they share them all, and the ratio shows less"
  others=0-$((cpus - 1))
fi
for n in 1 2 3; do cluster_start_server "$n"; done
cluster_start_balancer

# 64 players, each with his state and key, in a wrk script that sends them in turn.
python3 - "$CLUSTER_URL" "$work" <<'PY'
import json, os, sys, urllib.request
url, work = sys.argv[1:3]
token = os.environ["MORVANE_API_TOKEN"]
players = []
for _ in range(64):
    request = urllib.request.Request(f"{url}/players/createstate?crimeCategory=lite", headers={"Authorization": token})
    with urllib.request.urlopen(request) as answer:
        players.append((json.load(answer)["data"], answer.headers["X-Player-Key"]))
def lua(keyed):
    lines = ["local bodies, keys = {}, {}"]
    for state, key in players:
        lines.append(f"table.insert(bodies, [==[{json.dumps(state)}]==])")
        lines.append(f"table.insert(keys, \"{key if keyed else ''}\")")
    lines += ["local i = 0",
              "request = function()",
              "  i = i % #bodies + 1",
              f"  local headers = {{[\"Content-Type\"] = \"application/json\", [\"Authorization\"] = \"{token}\"}}",
              "  if keys[i] ~= \"\" then headers[\"X-Player-Key\"] = keys[i] end",
              "  return wrk.format(\"POST\", \"/players/move\", headers, bodies[i])",
              "end"]
    return "\n".join(lines) + "\n"
for name, keyed in (("stateless", False), ("stored", True)):
    open(f"{work}/{name}.lua", "w").write(lua(keyed))
PY

# Requests a second and p99 latency of one wrk run.
measure() {
  local script=$1
  taskset -c "$others" wrk -t4 -c"$connections" -d"${seconds}s" --timeout 5s --latency -s "$work/$script.lua" \
    "$CLUSTER_URL" >"$work/wrk.out"
  local rate p99 errors
  rate=$(awk '/Requests\/sec/ {print $2}' "$work/wrk.out")
  p99=$(awk '$1 == "99%" {print $2}' "$work/wrk.out")
  errors=$(awk '/Non-2xx|Socket errors/ {printf "%s ", $0}' "$work/wrk.out")
  echo "$rate $p99 ${errors:-none}"
}

declare -A three one
for load in stateless stored; do three[$load]=$(measure "$load"); done
cluster_admin "disable server servers/s2" >/dev/null
cluster_admin "disable server servers/s3" >/dev/null
for load in stateless stored; do one[$load]=$(measure "$load"); done

echo "story move through the balancer, wrk -t4 -c$connections -d${seconds}s, $cpus processors" \
  "(servers on ${CLUSTER_CPUS[1]:-all} ${CLUSTER_CPUS[2]:-} ${CLUSTER_CPUS[3]:-}, the rest on $others)"
printf "%-10s %14s %10s %14s %10s %8s\n" load "3 servers r/s" "p99" "1 server r/s" "p99" ratio
for load in stateless stored; do
  read -r rate3 p993 rest3 <<<"${three[$load]}"
  read -r rate1 p991 rest1 <<<"${one[$load]}"
  ratio=$(python3 -c "print(f'{$rate3 / $rate1:.2f}')")
  printf "%-10s %14s %10s %14s %10s %8s\n" "$load" "$rate3" "$p993" "$rate1" "$p991" "$ratio"
  [[ $rest3 == none && $rest1 == none ]] || echo "  errors: three: $rest3 one: $rest1"
done
