#!/usr/bin/env python3
"""Plays one whole sentence in the console front-end as a player at an 80-column terminal would, typing
only numbers and Enter, and writes what the terminal showed with what was typed after each prompt.
Every screen is checked for what a reader must never meet: a key of the language pack instead of its
text, a brace left unfilled, a figure with no word saying what it counts, a line wider than the terminal.

Usage: console_transcript.py MORVANE TRANSCRIPT [--lang en|ru] [--seed N] [--max-screens N]
Exit status: 0 when the sentence ended and no screen showed a fault, 1 otherwise (the faults printed).
"""
import argparse
import json
import os
import random
import re
import select
import shutil
import subprocess
import sys
import tempfile
import time

WIDTH = 80
PROMPT = b"\n> "

parser = argparse.ArgumentParser()
parser.add_argument("morvane")
parser.add_argument("transcript")
parser.add_argument("--lang", default="en", choices=("en", "ru"))
parser.add_argument("--seed", type=int, default=5)
parser.add_argument("--max-screens", type=int, default=2000)
args = parser.parse_args()

here = os.path.dirname(os.path.abspath(__file__))
with open(os.path.join(here, "..", "content", "Localizations", args.lang + ".json"), encoding="utf-8") as f:
    pack = json.load(f)
locale = "ru_RU.UTF-8" if args.lang == "ru" else "en_US.UTF-8"

# What the script presses, by the words on the control: going on wherever the game offers it, the
# variants at random, never a side window (the settings, the shop, the history...) or the help.
GO_ON = {pack[k] for k in ("start", "continue", "ok", "play", "close", "luck_decline") if k in pack}
SIDE_KEYS = ("settings", "quests", "inventory", "shop", "history", "cellmate", "change_character",
             "achievements", "leaderboard", "rate_app", "reset_progress", "new_life", "voice")
SIDE = {pack[k] for k in SIDE_KEYS if k in pack} | {pack["read_tab_info"]}
END = pack["new_life"]  # the end page of a sentence offers a new life

RAW_KEY = re.compile(r"\b[a-z]+(?:_[a-z0-9]+)+\b")
FIGURE = re.compile(r"[+\-−]?\d+")
LETTER = re.compile(r"[^\W\d_]")
CONTROL = re.compile(r"^\s*\[(\d+)\]\s*(.*)$", re.M)


def columns(line):
    return len(line)  # the console prints no wide characters


def faults_of(screen):
    found = []
    for line in screen.splitlines():
        body = CONTROL.sub(r"\2", line)
        if columns(line) > WIDTH:
            found.append("wider than the terminal: " + line)
        if "{" in body or "}" in body:
            found.append("unfilled: " + line)
        for key in RAW_KEY.findall(body):
            found.append("raw key " + key + ": " + line)
        if FIGURE.search(body) and not LETTER.search(body):
            found.append("figure without words: " + line)
    return found


def main():
    data = tempfile.mkdtemp(prefix="morvane-transcript-")
    env = dict(os.environ, LANG=locale, LC_ALL=locale, COLUMNS=str(WIDTH))
    game = subprocess.Popen([args.morvane, "--console", "--seed", str(args.seed), "--data-dir", data],
                            stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, env=env)
    rng = random.Random(args.seed)
    out = []
    faults = []
    buffer = b""

    def next_screen(timeout=30):
        nonlocal buffer
        deadline = time.time() + timeout
        while time.time() < deadline:
            at = buffer.find(PROMPT)
            if at >= 0:
                screen = buffer[:at + 1].decode("utf-8", "replace")
                buffer = buffer[at + len(PROMPT):]
                return screen
            ready, _, _ = select.select([game.stdout], [], [], 0.5)
            if ready:
                chunk = os.read(game.stdout.fileno(), 65536)
                if not chunk:
                    return None
                buffer += chunk
        return None

    def type_line(line):
        out.append("> " + line + "\n")
        game.stdin.write((line + "\n").encode())
        game.stdin.flush()

    started = ended = False
    screens = 0
    try:
        while screens < args.max_screens:
            screen = next_screen()
            if screen is None:
                faults.append("the game stopped answering")
                break
            screens += 1
            out.append(screen)
            faults += ["screen %d: %s" % (screens, f) for f in faults_of(screen)]
            controls = [(n, label) for n, label in CONTROL.findall(screen)]
            if started and any(label.strip() == END for _, label in controls):
                ended = True
                break
            usable = [(n, label.strip()) for n, label in controls
                      if "(unavailable)" not in label and "(недоступно)" not in label]
            go_on = [n for n, label in usable if label in GO_ON]
            if go_on:
                if any(label == pack["start"] for _, label in usable):
                    started = True
                type_line(go_on[0])
                continue
            variants = [n for n, label in usable
                        if label not in SIDE and not label.startswith("↕")]
            if variants:
                type_line(rng.choice(variants))
            else:
                type_line("")  # Enter: show the text being typed out whole
    finally:
        game.stdin.close()  # the player leaves; the game saves as it quits
        try:
            game.wait(20)
        except subprocess.TimeoutExpired:
            game.kill()
        shutil.rmtree(data, ignore_errors=True)

    if not ended:
        faults.append("the sentence did not end within %d screens" % screens)
    with open(args.transcript, "w", encoding="utf-8") as f:
        f.write("".join(out))
    for fault in faults:
        print(fault)
    print("%d screens, %s" % (screens, "the sentence ended" if ended else "not ended"))
    return 1 if faults else 0


sys.exit(main())
