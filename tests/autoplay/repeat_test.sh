#!/usr/bin/env bash
# Plays the same seed three times from empty data folders: every run gives the same summary, the virtual
# time it took included, whatever the machine's load did to the in-process server's answers.
set -euo pipefail
morvane=$1
data=$2
rm -rf "$data"
mkdir -p "$data"
for run in 1 2 3; do
  "$morvane" --headless --autoplay 13 --seed 1 --data-dir "$data/$run" >"$data/$run.json" 2>"$data/$run.log"
done
python3 - "$data" <<'PY'
import json, sys
runs = []
for run in (1, 2, 3):
    with open(f"{sys.argv[1]}/{run}.json") as f:
        summary = json.load(f)
    summary.pop("wall_seconds")
    assert not summary["errors"], f"run {run} logged errors: {summary['errors']}"
    runs.append(summary)
for run, summary in enumerate(runs[1:], start=2):
    assert summary == runs[0], f"run {run} played differently:\n{json.dumps(runs[0], sort_keys=True)}\n{json.dumps(summary, sort_keys=True)}"
print(json.dumps(runs[0]["final_state"]))
PY
