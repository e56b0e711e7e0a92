# Shell functions that run the game server as a service on one machine: a scratch PostgreSQL
# (scripts/pg-scratch), any number of morvane-server processes on loopback ports sharing it, and haproxy
# with the committed deploy/haproxy.cfg in front of them. For the cluster tests and the load benchmark;
# source it, set CLUSTER_DIR (a fresh folder), CLUSTER_SERVER (the morvane-server program) and
# CLUSTER_SOURCE (the repository), then call the functions. Everything started is stopped by
# cluster_stop (by the ids recorded here), which cluster_start_postgres arranges to run at exit.

cluster_free_port() {
  python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

# Waits for a line in a log, or gives up after $3 seconds.
cluster_wait_for() {
  local file=$1 text=$2 seconds=${3:-15}
  for ((i = 0; i < seconds * 20; i++)); do
    grep -q -- "$text" "$file" 2>/dev/null && return 0
    sleep 0.05
  done
  echo "local-cluster: \"$text\" did not appear in $file:" >&2
  tail -n 20 "$file" >&2 || true
  return 1
}

cluster_pids=()

cluster_stop() {
  local pid
  for pid in "${cluster_pids[@]}"; do
    kill "$pid" 2>/dev/null || true
  done
  for pid in "${cluster_pids[@]}"; do
    wait "$pid" 2>/dev/null || true
  done
  cluster_pids=()
  if [[ -f $CLUSTER_DIR/pg/instance ]]; then "$CLUSTER_SOURCE/scripts/pg-scratch" stop "$CLUSTER_DIR/pg"; fi
}

# Starts PostgreSQL; CLUSTER_DATABASE_URL gets its address. Status 3 when it cannot start here.
# --durable keeps fsync on, as a production server has it.
cluster_start_postgres() {
  trap cluster_stop EXIT
  mkdir -p "$CLUSTER_DIR"
  CLUSTER_DATABASE_URL=$("$CLUSTER_SOURCE/scripts/pg-scratch" start "$CLUSTER_DIR/pg" "$@") || return 3
  # The API token of every server, from the environment as a deployment gives it (never on a command line).
  MORVANE_API_TOKEN=${MORVANE_API_TOKEN:-$(head -c 18 /dev/urandom | od -An -tx1 | tr -d ' \n')}
  export MORVANE_API_TOKEN
  {
    echo "[server]"
    echo "database_url = \"$CLUSTER_DATABASE_URL\""
    echo "database_pool = ${CLUSTER_DATABASE_POOL:-8}"
    echo "host = \"127.0.0.1\""
  } >"$CLUSTER_DIR/server.toml"
  chmod 600 "$CLUSTER_DIR/server.toml"
}

# Starts server number $1 on a free port; CLUSTER_PORT[$1], CLUSTER_PID[$1] and its log
# $CLUSTER_DIR/server$1.log. With CLUSTER_CPUS[$1] set ("0-1"), it runs on those processors only, as
# if it had a machine of that size to itself.
declare -A CLUSTER_PORT CLUSTER_PID CLUSTER_CPUS
cluster_start_server() {
  local n=$1 port pin=()
  port=$(cluster_free_port)
  [[ -n ${CLUSTER_CPUS[$n]:-} ]] && pin=(taskset -c "${CLUSTER_CPUS[$n]}")
  "${pin[@]}" "$CLUSTER_SERVER" --port "$port" --config "$CLUSTER_DIR/server.toml" >"$CLUSTER_DIR/server$n.log" 2>&1 &
  CLUSTER_PID[$n]=$!
  CLUSTER_PORT[$n]=$port
  cluster_pids+=("$!")
  cluster_wait_for "$CLUSTER_DIR/server$n.log" "listening on http://127.0.0.1:$port"
}

# True when a GET of the address answers 200.
cluster_http_ok() {
  python3 - "$1" <<'PY' 2>/dev/null
import sys, urllib.request
sys.exit(0 if urllib.request.urlopen(sys.argv[1], timeout=2).status == 200 else 1)
PY
}

# One command on the balancer's admin socket ("disable server servers/s2"); prints the answer.
cluster_admin() {
  python3 - "$CLUSTER_DIR/haproxy.sock" "$1" <<'PY'
import socket, sys
s = socket.socket(socket.AF_UNIX)
s.connect(sys.argv[1])
s.sendall(sys.argv[2].encode() + b"\n")
print(s.makefile().read(), end="")
PY
}

# Starts haproxy in front of servers 1..3 (a server not started is taken out); CLUSTER_URL is its address.
cluster_start_balancer() {
  local port
  port=$(cluster_free_port)
  MORVANE_LISTEN=127.0.0.1:$port \
    MORVANE_SERVER_1=127.0.0.1:${CLUSTER_PORT[1]:-1} \
    MORVANE_SERVER_2=127.0.0.1:${CLUSTER_PORT[2]:-1} \
    MORVANE_SERVER_3=127.0.0.1:${CLUSTER_PORT[3]:-1} \
    MORVANE_HAPROXY_SOCKET=$CLUSTER_DIR/haproxy.sock \
    MORVANE_HAPROXY_LOG=stdout \
    haproxy -db -f "$CLUSTER_SOURCE/deploy/haproxy.cfg" >"$CLUSTER_DIR/haproxy.log" 2>&1 &
  cluster_pids+=("$!")
  CLUSTER_URL=http://127.0.0.1:$port
  local up=0
  for ((i = 0; i < 200; i++)); do
    if [[ -S $CLUSTER_DIR/haproxy.sock ]] && cluster_http_ok "$CLUSTER_URL/health"; then
      up=1
      break
    fi
    sleep 0.05
  done
  if ((!up)); then
    echo "local-cluster: the balancer does not answer:" >&2
    tail -n 20 "$CLUSTER_DIR/haproxy.log" >&2
    return 1
  fi
  local n
  for n in 1 2 3; do
    [[ -n ${CLUSTER_PORT[$n]:-} ]] || cluster_admin "disable server servers/s$n" >/dev/null
  done
}
