#!/usr/bin/env bash
# 500 turns of seed 1: the bot watches videos for prizes and buys packs on the purchase panel, without
# an error, and the store owes nothing at the end (every purchase granted, saved and confirmed).
set -euo pipefail
morvane=$1
data=$2
rm -rf "$data"
summary=$("$morvane" --headless --autoplay 500 --seed 1 --data-dir "$data" 2>"$data.log")
python3 - "$summary" "$data" <<'PY'
import json, sqlite3, sys
summary, data = json.loads(sys.argv[1]), sys.argv[2]
assert not summary["errors"], summary["errors"]
assert summary["turns"] == 500, summary["turns"]
assert summary["prizes"] > 0 and summary["packs"] > 0, {k: summary[k] for k in ("prizes", "packs")}
with sqlite3.connect(data + "/store.sqlite") as ledger:
    owed = dict(ledger.execute("SELECT key, value FROM prefs")).get("owed", "[]")
assert json.loads(owed) == [], f"the store still owes {owed}"
print(json.dumps({"prizes": summary["prizes"], "packs": summary["packs"]}))
PY
