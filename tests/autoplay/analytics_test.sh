#!/usr/bin/env bash
# Plays with the analytics collector on (the in-process server's own), then holds what the game sent
# against the table of the game's analytics events, service by service, and the collector's report against
# the bot's summary. Usage: analytics_test.sh MORVANE MORVANE_SERVER DATA_DIR [TURNS]
set -euo pipefail
morvane=$1
server=$2
data=$3
turns=${4:-300}
rm -rf "$data"
mkdir -p "$data"
# The last events go out at quit however loaded the machine: the collector must get every one.
printf '[analytics]\ncollector_url = "game-server"\nquit_drain_seconds = 120\n' >"$data.toml"
"$morvane" --headless --autoplay "$turns" --seed 1 --data-dir "$data" --config "$data.toml" >"$data.summary.json" 2>"$data.log"
"$server" analytics-report --data-dir "$data" >"$data.report.txt"
python3 - "$data" "$turns" <<'PY'
import json, os, re, sys
data, turns = sys.argv[1], int(sys.argv[2])
summary = json.load(open(data + ".summary.json"))
assert not summary["errors"], summary["errors"]
assert summary["turns"] == turns, summary["turns"]

# The game's events: each name (or a name's pattern) with the way it is sent.
#   plain: all four services; skip: not Amplitude; category: the three with the crime category in front,
#   Amplitude bare with a "Category"; table: Amplitude only when asked (these never are).
TABLE = {
    "Session_Start": "plain", "Loading_Finished": "plain", "Game_Opened": "plain",
    "InfoPanel_Showed": "skip", "Variants_Showed": "skip", "Variants_Closed": "skip",
    "Consequenses_Showed": "skip", "Consequenses_Closed": "skip", "Results_Showed": "skip",
    "Results_Closed": "skip", "increaseChance_Used": "table", "increaseChance_Refused": "table",
    "Buy_Item": "table", "Game_Sign_Up": "plain", "AdRequested_(Swap|Karma|Coins)": "plain",
    "AdShowed_(Swap|Karma|Coins)": "plain", "AdShowed": "plain", "Watched_Ad_For_(Karma|Money)": "plain",
    "Profile_Changed": "plain", "App_Rate_Rated_[1-5]": "plain", "App_Rate_Rated": "plain",
    "Game_Middle": "plain", "Game_Hard": "plain", "Karma_Delta": "category", "Money_Delta": "category",
    "Game_End_(Die|Free)": "category", "In-App": "amplitude",
}
# What a whole run must send at least once.
EXPECTED = ["Session_Start", "Loading_Finished", "Game_Opened", "InfoPanel_Showed", "Variants_Showed",
            "Variants_Closed", "Consequenses_Showed", "Consequenses_Closed", "Results_Showed", "Results_Closed",
            "Karma_Delta", "Money_Delta", "Game_End_(Die|Free)"]
CATEGORIES = ("lite", "middle", "hard", "infinite")

def journal(service):
    path = os.path.join(data, "analytics", service + ".jsonl")
    return [json.loads(line) for line in open(path)] if os.path.exists(path) else []

def kind_of(name):
    for pattern, kind in TABLE.items():
        if re.fullmatch(pattern, name):
            return pattern, kind
    return None, None

sent = {s: journal(s) for s in ("firebase", "appmetrica", "facebook", "amplitude")}
seen = {}
for service, events in sent.items():
    for e in events:
        name = e["event"]
        if service == "facebook" and name == "fb_mobile_activate_app":
            continue
        if service != "amplitude":
            prefix = name.split("_", 1)[0]
            pattern, kind = kind_of(name.split("_", 1)[1]) if prefix in CATEGORIES else kind_of(name)
            if prefix in CATEGORIES and kind == "category":
                name = name.split("_", 1)[1]
            else:
                pattern, kind = kind_of(name)
                assert kind != "category", f"{service}: {name} lacks its category"
        else:
            pattern, kind = kind_of(name)
            assert kind not in ("skip",), f"amplitude received {name}, which skips it"
            if kind == "category":
                assert e["params"].get("Category") in CATEGORIES, e
        assert kind, f"{service} received {name}, which is not one of the game's events"
        seen.setdefault(pattern, set()).add(service)
for pattern in EXPECTED:
    assert pattern in seen, f"the run never sent {pattern}"
for pattern, services in seen.items():
    want = {"plain": 4, "category": 4, "skip": 3, "table": 3, "amplitude": 1}[TABLE[pattern]]
    assert len(services) == want, f"{pattern} reached {sorted(services)}"

# The collector got every event the journals hold, and the funnel matches the bot's run.
report = open(data + ".report.txt").read()
def step(label):
    m = re.search(re.escape(label) + r"\s+(\d+)\s+\((\d+)\)", report)
    assert m, f"no funnel step {label} in\n{report}"
    return int(m.group(1)), int(m.group(2))
assert step("Loading_Finished") == (1, 1), report
assert step("first turn (Consequenses_Showed)")[1] == turns, report
# An endless game ends without a sentence, so without a Game_End event.
sentences = [g for g in summary["games"] if g["category"] != "infinite"]
ended = step("an ended sentence (Game_End_*)")[1]
assert ended == len(sentences), (ended, summary["games"])
stored = sum(int(m.group(1)) for m in re.finditer(r"^\s+(\d+)\s+\S+$", report.split("funnel")[0], re.M))
assert stored == len(sent["firebase"]), (stored, len(sent["firebase"]))
print(json.dumps({"turns": turns, "games": len(summary["games"]), "firebase_events": stored}))
PY
