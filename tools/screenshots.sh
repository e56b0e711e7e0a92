#!/usr/bin/env bash
# Takes the screenshots of docs/screenshots under Xvfb: the loading scene, the menu and its settings
# window, the windows of a turn, the letter home, the shop and the belongings (the autoplay bot plays in
# the window while the picture is taken at a set frame), the menu's pages after the first release and the
# purchase panel.
# Usage: tools/screenshots.sh [morvane binary] [output folder]
set -euo pipefail
morvane=${1:-build/bin/morvane}
out=${2:-docs/screenshots}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$out"

shot() {  # name, frames, data folder, language, extra options...
  local name=$1 frames=$2 data=$3 lang=$4
  shift 4
  LANG=$lang xvfb-run -a -s "-screen 0 1080x1920x24" "$morvane" --data-dir "$data" "$@" \
    --screenshot "$out/$name.png" --screenshot-frames "$frames" >/dev/null 2>&1 || true  # a bot cut short exits 1
}

# A character in the middle of a sentence, so that starts open the game scene.
"$morvane" --headless --autoplay 8 --seed 11 --data-dir "$work/game" >/dev/null 2>&1
shot loading 40 "$work/fresh" en_US.UTF-8
shot menu 420 "$work/fresh" en_US.UTF-8
# The bot's turn runs on the wall clock here, so each picture is a moment of a turn: its outcome
# typed out, then what changed.
for moment in consequences:360 results:420; do
  rm -rf "$work/turn" && cp -r "$work/game" "$work/turn"
  shot "${moment%%:*}" "${moment##*:}" "$work/turn" en_US.UTF-8 --autoplay 50 --seed 4
done
rm -rf "$work/turn" && cp -r "$work/game" "$work/turn"
shot turn-ru 1400 "$work/turn" ru_RU.UTF-8 --autoplay 50 --seed 4
# Between turns the bot writes home first, then now and then looks into the shop and its belongings:
# each picture is taken a set number of frames after its window has come up (the letter as it is typed
# out, the shop open before a slot is pressed, belongings that hold contraband).
for moment in letter:LetterScreen:600:5 shop:ShopScreen:25:5 inventory:BelongingsScreen:40:6; do
  IFS=: read -r name window frames seed <<<"$moment"
  rm -rf "$work/turn" && cp -r "$work/game" "$work/turn"
  shot "$name" "$frames" "$work/turn" en_US.UTF-8 --autoplay 200 --seed "$seed" --screenshot-when "$window"
done
# The settings window, which the bot never opens: pressed open, pictured a moment later.
shot settings 40 "$work/fresh" en_US.UTF-8 --screenshot-press Settings --screenshot-when SettingsPanel
# A first character a few answers from release: the bot plays it out in the window at a watchable pace and
# starts a new life. The menu then shows the rating request over the endless mode's introduction; the
# introduction is pictured once the request is pressed away.
"$morvane" --headless --autoplay 10 --seed 1 --data-dir "$work/release" >/dev/null 2>&1
for page in rate:RatePage: endless:EndlessPage:CloseRatePage; do
  IFS=: read -r name window press <<<"$page"
  rm -rf "$work/page" && cp -r "$work/release" "$work/page"
  shot "$name" 30 "$work/page" en_US.UTF-8 --autoplay 12 --seed 1 --autoplay-think 1.2 --screenshot-when "$window" \
    ${press:+--screenshot-press "$press"}
done
# The purchase panel over the game, its prices from the store once it is ready; then in Russian with the
# money prize locked, 40 minutes of its hour left (as a stop of the counter stores it).
rm -rf "$work/turn" && cp -r "$work/game" "$work/turn"
shot purchase 60 "$work/turn" en_US.UTF-8 --screenshot-open IAP --screenshot-when IAP
rm -rf "$work/turn" && cp -r "$work/game" "$work/turn"
python3 - "$work/turn/prefs.sqlite" <<'PY'
import sqlite3, sys, time
# The device's local date and time in ticks of 100 ns since 0001-01-01.
ticks = int((time.time() + time.localtime().tm_gmtoff) * 10**7) + 621355968000000000
with sqlite3.connect(sys.argv[1]) as prefs:
    prefs.execute("INSERT OR REPLACE INTO prefs VALUES ('RemainFalse', 2400), ('lastActualizedFalse', ?)", (str(ticks),))
PY
shot purchase-locked-ru 60 "$work/turn" ru_RU.UTF-8 --screenshot-open IAP --screenshot-when IAP
ls -la "$out"
