#!/usr/bin/env bash
# The bot starts the categories as they open: with seed 1, 3000 turns reach the endless mode after the
# first sentence and the middle and hard categories once enough years are served, with no error logged
# (among them every text shown with a hole in it, and every key shown for want of its text).
set -euo pipefail
morvane=$1
data=$2
rm -rf "$data"
summary=$("$morvane" --headless --autoplay 3000 --seed 1 --data-dir "$data" 2>"$data.log")
python3 - "$summary" <<'PY'
import json, sys
run = json.loads(sys.argv[1])
assert not run["errors"], f"the run logged errors: {run['errors']}"
played = {g["category"] for g in run["games"]}
assert played >= {"lite", "middle", "hard", "infinite"}, played
print(json.dumps({"turns": run["turns"], "games": len(run["games"]), "categories": sorted(played)}))
PY
