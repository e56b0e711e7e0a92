#!/usr/bin/env bash
# Kills the bot's game with SIGKILL at random moments, again and again on the same data folder. After
# every kill the preferences and the in-process server's stores must be whole, and the next start must
# load exactly the save the killed run left: progress never goes back by more than the turn whose answer
# had not been saved yet. Usage: crash_test.sh MORVANE DATA_DIR [KILLS] [SEED]
set -euo pipefail
morvane=$1
data=$2
kills=${3:-200}
seed=${4:-1}
rm -rf "$data"
mkdir -p "$data"

python3 - "$morvane" "$data" "$kills" "$seed" <<'PY'
import json, os, random, signal, sqlite3, subprocess, sys, time

morvane, data, kills, seed = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4])
rng = random.Random(seed)
game = os.path.join(data, "game")

def whole(path):
    if not os.path.exists(path):
        return
    # Read and write, as the next start opens it: a killed writer's journal is rolled back or replayed
    # first (a read-only reader may not do that).
    db = sqlite3.connect(f"file:{path}?mode=rw", uri=True)
    verdict = db.execute("PRAGMA integrity_check").fetchone()[0]
    db.close()
    assert verdict == "ok", f"{path} is damaged: {verdict}"

def backup():
    """The save the device holds: (id, step, status, currentEvent), or None before the first save."""
    path = os.path.join(game, "prefs.sqlite")
    whole(path)
    if not os.path.exists(path):
        return None
    db = sqlite3.connect(f"file:{path}?mode=ro", uri=True)
    # Killed before its first write, a run leaves the file without its table: nothing was saved yet.
    if db.execute("SELECT 1 FROM sqlite_master WHERE name = 'prefs'").fetchone() is None:
        db.close()
        return None
    row = db.execute("SELECT value FROM prefs WHERE key = 'backupSave'").fetchone()
    db.close()
    if row is None:
        return None
    save = json.loads(row[0])  # a torn or half-written backup fails here
    state = save["state"]
    return (state.get("id"), state.get("step"), state.get("status"), state.get("currentEvent"))

def stores():
    for name in ("players.sqlite", "cloud.sqlite"):
        whole(os.path.join(game, "server", name))

started = time.monotonic()
survived = 0
lives = set()
steps = 0
for kill in range(kills):
    run = subprocess.Popen([morvane, "--headless", "--autoplay", "1000000", "--seed", str(kill + 1),
                            "--data-dir", game], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    time.sleep(rng.uniform(0.02, 0.25))
    run.send_signal(signal.SIGKILL)
    run.wait()
    stores()
    now = backup()
    if now is not None:
        lives.add(now[0])
        steps = max(steps, now[1] or 0)
    survived += 1
    # Every few kills, a start that plays nothing shows what loading makes of the save.
    if now is not None and kill % 4 == 3:
        check = subprocess.run([morvane, "--headless", "--frames", "400", "--data-dir", game],
                               stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True, timeout=60)
        assert check.returncode == 0, f"kill {kill}: the next start failed: {check.stderr[-2000:]}"
        stores()
        loaded = backup()
        # The same character at the same step; a character between events is given his next one.
        same = loaded is not None and loaded[:3] == now[:3] and (now[3] in (0, -1, None) or loaded[3] == now[3])
        assert same, f"kill {kill}: left {now}, the next start holds {loaded}"
print(json.dumps({"kills": kills, "survived": survived, "characters": len(lives), "deepest_step": steps,
                  "seconds": round(time.monotonic() - started, 1)}))
PY
