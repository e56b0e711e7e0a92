#!/usr/bin/env bash
# Plays 60 turns from an empty data folder, then 3 more on the same folder, and checks both summaries:
# no error logged, at least one finished game with a letter written, a purchase, and the second run starting
# from the saved game.
set -euo pipefail
morvane=$1
data=$2
rm -rf "$data"
first=$("$morvane" --headless --autoplay 60 --seed 7 --data-dir "$data" 2>"$data.first.log")
second=$("$morvane" --headless --autoplay 3 --seed 8 --data-dir "$data" 2>"$data.second.log")
python3 - "$first" "$second" <<'PY'
import json, sys
first, second = (json.loads(text) for text in sys.argv[1:3])
for name, run in (("first", first), ("second", second)):
    assert not run["errors"], f"{name} run logged errors: {run['errors']}"
assert first["turns"] == 60 and second["turns"] == 3, (first["turns"], second["turns"])
assert first["games"], "60 turns end at least one lite sentence"
assert all(g["status"] in ("free", "dead") and g["steps"] > 0 for g in first["games"])
# Between turns the bot writes home once a game and looks into the shop.
assert all(g["letters"] >= 1 for g in first["games"] if g["steps"] > 1), first["games"]
assert sum(g["purchases"] for g in first["games"]) + first["final_state"]["purchases"] > 0, first
# The second run picks the saved character up where the first stopped.
left, went_on = first["final_state"], second["final_state"]
if left["status"] == "alive" and not second["games"]:
    assert went_on["step"] == left["step"] + 3, (left, went_on)
    assert went_on["category"] == left["category"]
print(json.dumps({"first": first["turns"], "games": len(first["games"]), "left_at": left["step"],
                  "went_on_to": went_on["step"]}))
PY
