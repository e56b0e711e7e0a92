#!/usr/bin/env bash
# An endless game of many steps played through a standalone morvane-server, buying whatever the money
# allows between the steps: the state the client posts must stay small however long the game lasts.
# Prints the largest and the last state's size and the longest list of each kind; status 1 when a
# state grew past the limit or the server refused a move.
#   bench/endless_state.sh [build/bin] [steps] [limit in bytes] [seed]
set -euo pipefail
bin="${1:-$(dirname "$0")/../build/bin}"
steps="${2:-10000}"
limit="${3:-20480}"
seed="${4:-1}"
work="$(mktemp -d)"
token="Endless!Token@0123456789abcdefghijklmn"
source "$(dirname "$0")/../scripts/scratch-server.sh"
trap 'scratch_server_stop; rm -rf "$work"' EXIT
scratch_server_start "$bin/morvane-server" "$work" "$token"

python3 - "$SCRATCH_SERVER_PORT" "$token" "$steps" "$limit" "$seed" <<'PY'
import http.client, json, random, sys

port, token, steps, limit, seed = int(sys.argv[1]), sys.argv[2], int(sys.argv[3]), int(sys.argv[4]), int(sys.argv[5])
rng = random.Random(seed)
connection = http.client.HTTPConnection("127.0.0.1", port, timeout=30)
key = None

def ask(method, path, state=None):
    global key
    headers = {"Authorization": token, "Content-Type": "application/json"}
    if key:
        headers["X-Player-Key"] = key
    body = json.dumps(state, separators=(",", ":")) if state is not None else None
    connection.request(method, path, body=body, headers=headers)
    answer = connection.getresponse()
    text = answer.read().decode("utf-8")
    key = answer.getheader("X-Player-Key") or key
    if answer.status != 200:
        sys.exit(f"{method} {path}: {answer.status} {text[:300]}")
    return json.loads(text)["data"]

state = ask("GET", "/players/createstate?crimeCategory=infinite")
largest = (0, 0)
longest = {}
lives = 1
given_up = 0
for step in range(1, steps + 1):
    if state["status"] != "alive":
        state = ask("POST", "/players/resetstate?crimeCategory=infinite", state)
        lives += 1
    for item in sorted(state.get("shop") or [], key=lambda item: item["priceInStore"]):
        if item["priceInStore"] <= state["money"]:
            state = ask("GET", f"/players/{state['id']}/buy/{item['id']}")
            break
    moved = ask("POST", "/players/move", state)
    state, event = moved["state"], moved["event"]
    variants = [v for v in event["variants"] if (v.get("variantCost") or 0) <= state["money"]] or event["variants"]
    answered = ask("POST", f"/players/select_variant/{rng.choice(variants)['id']}", state)
    state = answered["state"]
    given_up += len(answered.get("givenUpItems") or [])
    size = len(json.dumps(state, separators=(",", ":")).encode("utf-8"))
    largest = max(largest, (size, step))
    for name, value in state.items():
        if isinstance(value, (list, dict)):
            longest[name] = max(longest.get(name, 0), len(value))
print(json.dumps({"steps": steps, "lives": lives, "months": state["termCounter"], "largest_state_bytes": largest[0],
                  "at_step": largest[1], "last_state_bytes": size, "items_given_up": given_up,
                  "longest_lists": longest, "limit_bytes": limit}))
if largest[0] > limit:
    sys.exit(f"the state grew to {largest[0]} bytes at step {largest[1]}, past {limit}")
PY
