# Shell functions that run one standalone morvane-server on a free loopback port with a scratch data
# folder, for the server's bench scripts and its standalone test. Source it, then:
#   scratch_server_start MORVANE_SERVER FOLDER TOKEN   sets SCRATCH_SERVER_PID and SCRATCH_SERVER_PORT;
#                                                      the server's output goes to FOLDER/server.out and .log
#   scratch_server_stop                                stops it (by its id) and waits for it
# Status 1 and its log on standard error when the server does not start.

scratch_server_start() {
  local program=$1 folder=$2 token=$3
  "$program" --port 0 --data-dir "$folder/data" --token "$token" >"$folder/server.out" 2>"$folder/server.log" &
  SCRATCH_SERVER_PID=$!
  for _ in $(seq 200); do
    grep -q listening "$folder/server.out" 2>/dev/null && break
    sleep 0.05
  done
  SCRATCH_SERVER_PORT="$(sed -n 's/^listening on http:\/\/[^:]*:\([0-9]*\)$/\1/p' "$folder/server.out" | head -1)"
  if [[ -z "$SCRATCH_SERVER_PORT" ]]; then
    echo "scratch-server: the server did not start" >&2
    tail -n 20 "$folder/server.log" >&2 || true
    return 1
  fi
}

scratch_server_stop() {
  if [[ -n "${SCRATCH_SERVER_PID:-}" ]]; then
    kill "$SCRATCH_SERVER_PID" 2>/dev/null || true
    wait "$SCRATCH_SERVER_PID" 2>/dev/null || true
    SCRATCH_SERVER_PID=
  fi
}
