#!/usr/bin/env bash
# A player who quits right after the answer that ends his sentence, before its end page, still gets the end:
# the next start shows the page and reports the end once (the analytics event, the years served, the game
# finished), and a start after the page was shown reports nothing again.
# Usage: end_quit_test.sh MORVANE DATA_DIR
set -euo pipefail
morvane=$1
data=$2
rm -rf "$data" "$data".*.log
mkdir -p "$data"

# The device's save as "status step years finishedGame endPending", or "none".
backup() {
  python3 - "$data/prefs.sqlite" <<'PY'
import json, sqlite3, sys
try:
    db = sqlite3.connect(f"file:{sys.argv[1]}?mode=ro", uri=True)
    save = json.loads(db.execute("SELECT value FROM prefs WHERE key = 'backupSave'").fetchone()[0])
    state = save["state"]
    print(state["status"], state["step"], save["years"], str(save["finishedGame"]).lower(),
          str(save.get("endPending", False)).lower())
except Exception:
    print("none")
PY
}
# How many times the end of a game reached the analytics (Amplitude gets the bare event name).
ends() { grep -c '"event":"Game_End_' "$data/analytics/amplitude.jsonl" || true; }

# One answer per start: the bot quits right after it, so the start whose answer ends the sentence quits
# before the end page.
for start in $(seq 1 80); do
  "$morvane" --headless --autoplay 1 --seed "$start" --data-dir "$data" >/dev/null 2>>"$data.play.log"
  read -r status step years finished pending <<<"$(backup)"
  [ "$status" = free ] || [ "$status" = dead ] && break
done
[ "$status" = free ] || [ "$status" = dead ] || { echo "no sentence ended in 80 starts (left: $status $step)"; exit 1; }
[ "$(ends)" = 0 ] || { echo "the end was reported before its page"; exit 1; }
echo "quit after the answer that ended the sentence: $status at step $step, $years years, finished $finished"

# The next start opens on the end page and stays there until it quits.
"$morvane" --headless --frames 600 --data-dir "$data" >/dev/null 2>"$data.end.log"
read -r status2 step2 years2 finished2 pending2 <<<"$(backup)"
expected=$([ "$status" = dead ] && echo Die || echo Free)
if [ "$(ends)" != 1 ] || ! grep -q "\"event\":\"Game_End_$expected\"" "$data/analytics/amplitude.jsonl"; then
  echo "the next start reported the end $(ends) times (expected Game_End_$expected once)"
  exit 1
fi
[ "$finished2" = true ] || { echo "the game is not marked finished after its end page"; exit 1; }
[ "$status2 $step2" = "$status $step" ] || { echo "the ended game became $status2 $step2"; exit 1; }
# A sentence of a year or more adds at least one year served.
if [ "$years2" -lt "$years" ] || { [ "$step" -ge 12 ] && [ "$years2" -le "$years" ]; }; then
  echo "$step steps took the years served from $years to $years2"
  exit 1
fi
[ "$pending2" = false ] || { echo "the end is still owed after its page"; exit 1; }

# Quit on the end page: the next start opens the menu and reports nothing again.
"$morvane" --headless --frames 600 --data-dir "$data" >/dev/null 2>"$data.again.log"
read -r status3 step3 years3 finished3 pending3 <<<"$(backup)"
[ "$status3 $step3" = "$status $step" ] || { echo "the game shown ended became $status3 $step3"; exit 1; }
[ "$(ends)" = 1 ] || { echo "a start after the end page reported the end again"; exit 1; }
[ "$years3" = "$years2" ] || { echo "a start after the end page added years again: $years2 to $years3"; exit 1; }
echo "the end page reported $status once: $years2 years, finished $finished2"
