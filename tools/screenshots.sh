#!/usr/bin/env bash
# Takes the screenshots of docs/screenshots under Xvfb. In English and in Russian: the loading scene,
# the menu and its settings, the windows of a turn (the status panel, the event with its variants, the
# outcome, what changed) and the history, each reached by tapping the controls
# on the way to it by name, as a player would (--screenshot-press), and taken a set number of frames
# after the last tap, once the window has come in and its text is typed out. In English: the letter
# home, the shop and the belongings as the autoplay bot opens them, the menu's pages after the first
# release and the purchase panel.
# Usage: tools/screenshots.sh [morvane binary] [output folder]
set -euo pipefail
morvane=${1:-build/bin/morvane}
out=${2:-docs/screenshots}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$out"

# name (the picture is out/name.png), language, frames, data folder to start from, options...
run() {
  local name=$1 lang=$2 frames=$3 data=$4
  shift 4
  rm -rf "$work/run" && cp -r "$data" "$work/run"
  local locale=en_US.UTF-8
  [[ $lang == ru ]] && locale=ru_RU.UTF-8
  # a window that never comes leaves no picture rather than a run that waits for ever
  LANG=$locale LC_ALL=$locale timeout 120 xvfb-run -a -s "-screen 0 1080x1920x24" "$morvane" \
    --data-dir "$work/run" "$@" --screenshot "$out/$name.png" --screenshot-frames "$frames" >/dev/null 2>&1 ||
    [[ -f "$out/$name.png" ]] || echo "screenshots: $name was not taken" >&2  # a bot cut short exits 1
}

# name, language, frames, data folder, the controls to tap on the way
shot() {
  local name=$1 lang=$2 frames=$3 data=$4
  shift 4
  local presses=()
  for control in "$@"; do presses+=(--screenshot-press "$control"); done
  rm -f "$out/$name-$lang.png"
  run "$name-$lang" "$lang" "$frames" "$data" --seed 4 "${presses[@]}"
}

# A fresh start opens the menu; a character in the middle of a sentence opens the game scene.
mkdir -p "$work/fresh"
"$morvane" --headless --autoplay 8 --seed 11 --data-dir "$work/game" >/dev/null 2>&1
for lang in en ru; do
  shot loading $lang 40 "$work/fresh"
  shot menu $lang 420 "$work/fresh"
  shot settings $lang 90 "$work/fresh" Settings
  shot status $lang 400 "$work/game"
  shot history $lang 90 "$work/game" HistoryOpen
  shot event $lang 480 "$work/game" Forward
  shot consequences $lang 360 "$work/game" Forward Variant2
  shot results $lang 300 "$work/game" Forward Variant2 ConsequencesContinue
done
# Between turns the bot writes home first, then now and then looks into the shop and its belongings:
# each picture is taken a set number of frames after its window has come up (the letter as it is typed
# out, the shop open before a slot is pressed, belongings that hold contraband).
for moment in letter:LetterScreen:600:5 shop:ShopScreen:25:5 inventory:BelongingsScreen:40:6; do
  IFS=: read -r name window frames seed <<<"$moment"
  run "$name" en "$frames" "$work/game" --autoplay 200 --seed "$seed" --screenshot-when "$window"
done
# A first character a few answers from release: the bot plays it out in the window at a watchable pace and
# starts a new life. The menu then shows the rating request over the endless mode's introduction; the
# introduction is pictured once the request is pressed away.
"$morvane" --headless --autoplay 10 --seed 1 --data-dir "$work/release" >/dev/null 2>&1
for page in rate:RatePage: endless:EndlessPage:CloseRatePage; do
  IFS=: read -r name window press <<<"$page"
  run "$name" en 30 "$work/release" --autoplay 12 --seed 1 --autoplay-think 1.2 --screenshot-when "$window" \
    ${press:+--screenshot-press "$press"}
done
# The purchase panel over the game, its prices from the store once it is ready; then in Russian with the
# money prize locked, 40 minutes of its hour left (as a stop of the counter stores it).
run purchase en 60 "$work/game" --screenshot-open IAP --screenshot-when IAP
rm -rf "$work/turn" && cp -r "$work/game" "$work/turn"
python3 - "$work/turn/prefs.sqlite" <<'PY'
import sqlite3, sys, time
# The device's local date and time in ticks of 100 ns since 0001-01-01.
ticks = int((time.time() + time.localtime().tm_gmtoff) * 10**7) + 621355968000000000
with sqlite3.connect(sys.argv[1]) as prefs:
    prefs.execute("INSERT OR REPLACE INTO prefs VALUES ('RemainFalse', 2400), ('lastActualizedFalse', ?)", (str(ticks),))
PY
run purchase-locked-ru ru 60 "$work/turn" --screenshot-open IAP --screenshot-when IAP
ls -la "$out"
