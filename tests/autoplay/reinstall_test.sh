#!/usr/bin/env bash
# A player who quits and reinstalls (the preferences gone, the same device and cloud user) goes on with
# the game the cloud holds: the save forced at quit must have reached the cloud before the run ended.
# Each way of ending a headless run is tried: the bot's own quit after its last turn, SIGINT and SIGTERM.
set -euo pipefail
morvane=$1
data=$2

# The save forced at quit reaches the cloud however loaded the machine.
printf '[cloud]\nquit_drain_seconds = 120\n' >"$data.toml"

summary() { python3 -c 'import json,sys; s=json.loads(sys.stdin.read())["final_state"]; print(s["status"], s["step"])'; }
# The status and step of the device's save.
backup() {
  python3 - "$data/prefs.sqlite" <<'PY'
import json, sqlite3, sys
try:
    db = sqlite3.connect(f"file:{sys.argv[1]}?mode=ro", uri=True)
    state = json.loads(db.execute("SELECT value FROM prefs WHERE key = 'backupSave'").fetchone()[0])["state"]
    print(state["status"], state["step"])
except Exception:
    print("none", -1)
PY
}

for ending in quit INT TERM; do
  for attempt in 1 2 3 4 5; do
    rm -rf "$data"
    if [ "$ending" = quit ]; then
      first=$("$morvane" --headless --autoplay 6 --seed 11 --data-dir "$data" --config "$data.toml" 2>"$data.$ending.log" | summary)
    else
      # The signal ends the run in the middle of a sentence, a few turns in.
      "$morvane" --headless --autoplay 100000 --seed "$attempt" --data-dir "$data" --config "$data.toml" >/dev/null 2>"$data.$ending.log" &
      pid=$!
      for _ in $(seq 500); do
        read -r status step <<<"$(backup)"
        [ "$status" = alive ] && [ "$step" -ge 2 ] && break
        sleep 0.01
      done
      kill -"$ending" "$pid"
      wait "$pid" || true
      first=$(backup)
    fi
    read -r status step <<<"$first"
    # A sentence that ended just before the signal leaves a fresh character, which proves nothing.
    [ "$status" = alive ] && [ "$step" -ge 1 ] && break
  done
  [ "$status" = alive ] && [ "$step" -ge 1 ] || { echo "$ending: no run stopped in the middle of a sentence"; exit 1; }
  rm "$data/prefs.sqlite"
  second=$("$morvane" --headless --autoplay 1 --seed 12 --data-dir "$data" 2>"$data.$ending.second.log" | summary)
  read -r status2 step2 <<<"$second"
  # Stopped between a move and its answer, the first turn of the next run answers the event already drawn.
  if [ "$step2" -lt "$step" ] || [ "$step2" -gt $((step + 1)) ]; then
    echo "$ending: left at step $step, the reinstalled game is at step $step2 ($status2)"
    grep -i 'cloud\|save' "$data.$ending.log" | tail -5
    exit 1
  fi
  echo "$ending: left at step $step, went on at step $step2"
done
