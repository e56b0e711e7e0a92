#!/usr/bin/env bash
# The CTest fixture that starts the PostgreSQL server of the tests that need one. Where PostgreSQL cannot
# start on this machine, the reason goes into STATE/unavailable and the fixture passes: those tests then
# skip with that reason, and every other test runs.
set -uo pipefail
script=$1
state=$2
rm -f "$state/unavailable"
mkdir -p "$state"
if ! output=$("$script" start "$state" 2>&1); then
  echo "$output" | tail -n 3 >"$state/unavailable"
  echo "PostgreSQL cannot start here: $(cat "$state/unavailable")"
fi
exit 0
