#!/usr/bin/env python3
"""Plays the console front-end as a reader would, in one language, and checks every screen: no text with
a brace left in it, no raw key (a word_with_underscores), no screen of an endless game reading "Time left".
Usage: console_turns.py MORVANE LANG DATA_DIR MAX_SCREENS SEED   (ANSWERS=N stops after N answers;
SHOW=1 prints the screens). Exit status 1 when a screen showed a fault.
It answers the variants at random, goes on past every page, pages the menu's tabs now and then, and
never opens the settings, the shop or the game service's pages."""
import os, random, re, subprocess, sys, time, select
binary, lang, data, screens_wanted, seed = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4]), int(sys.argv[5])
random.seed(seed)
os.makedirs(data, exist_ok=True)
# a first start follows the system language
env = dict(os.environ, LANG=("ru_RU.UTF-8" if lang == "ru" else "en_US.UTF-8"), LC_ALL=("ru_RU.UTF-8" if lang == "ru" else "en_US.UTF-8"), COLUMNS="120")
p = subprocess.Popen([binary, "--console", "--seed", str(seed), "--data-dir", data], stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=open(data + ".log", "w"), env=env)
avoid = re.compile(r"(?i)settings|настройк|language|язык|english|русский|reset|сброс|store|магазин прилож|rate|оцени|quit|выход|leaderboard|achievement|рейтинг|достижен|sound|music|звук|музык|speed|скорост|skip|пропуск|history|истор")
rawkey = re.compile(r"\b[a-z]+(?:_[a-z0-9]+)+\b")
buf = b""; problems = {}; screens = 0; variants_pressed = 0
def read_screen(timeout=20):
    global buf
    end = time.time() + timeout
    while time.time() < end:
        i = buf.find(b"\n> ")
        if i >= 0:
            s = buf[:i]; buf = buf[i+3:]; return s.decode("utf-8", "replace")
        r, _, _ = select.select([p.stdout], [], [], 0.5)
        if r:
            chunk = os.read(p.stdout.fileno(), 65536)
            if not chunk: return None
            buf += chunk
    return ""
pack = __import__("json").load(open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content", "Localizations", lang + ".json")))
go_on = {pack[k] for k in ("continue", "ok", "start", "play", "new_life", "close", "luck_decline", "luck_use_karma") if k in pack} | {"Got it", "Понятно"}
side = {pack[k] for k in ("quests", "inventory", "shop", "history", "cellmate", "change_character", "karma", "achievements", "leaderboard", "settings", "rate_app", "reset_progress") if k in pack}
# How the pack says "time left": the status panel's and the status rule's label, and the term row's words.
time_left = (pack["character_term"] + ":", pack["read_term_left"].split("{0}")[0].strip())
endless_seen = 0  # screens of an endless game
direction = 1  # the way the menu's tabs are paged
# The game's own word on the category: the state it keeps in its cache (a normal game's end page also
# reads "Time served", so the screen alone cannot tell).
cached_state = os.path.join(data, "cache", "stateCache.json")
last_category = None
def endless_game():
    global last_category
    try:
        with open(cached_state) as f: last_category = (__import__("json").load(f).get("crime") or {}).get("category")
    except (OSError, ValueError): pass  # not written yet, or caught in the middle of a write
    return last_category == "infinite"
while screens < screens_wanted and variants_pressed < int(os.environ.get("ANSWERS", "1000000")):
    s = read_screen()
    if s is None: break
    screens += 1
    for line in s.splitlines():
        if re.match(r"^\s*\[\d+\]", line) is None and "{" in line: problems.setdefault("brace: " + line.strip(), screens)
        for m in rawkey.findall(line):
            problems.setdefault("raw key: " + m + " in: " + line.strip()[:100], screens)
    if endless_game():
        endless_seen += 1
        for line in s.splitlines():
            if any(line.strip().startswith(label) or "· " + label in line for label in time_left):
                problems.setdefault("endless screen with a time left: " + line.strip()[:100], screens)
    controls = re.findall(r"^\s*\[(\d+)\]\s*(.*)$", s, re.M)
    ok = [(n, l) for n, l in controls if not avoid.search(l) and "unavailable" not in l and "недоступ" not in l]
    if not ok:
        p.stdin.write(b"\n"); p.stdin.flush(); continue
    if os.environ.get("SHOW"): print(s[-900:]); print("=====")
    first = [(n, l) for n, l in ok if l.strip() in go_on]
    right = [(n, l) for n, l in ok if l.strip() == pack["read_tab_next"]]
    left = [(n, l) for n, l in ok if l.strip() == pack["read_tab_previous"]]
    if right or left:
        # The menu's tabs: paged one way past the locked ones, turning at either end, and a tab that is
        # open is started half the time, so every open category (the endless one last of all) is played.
        arrow = right if direction > 0 else left
        if not arrow:
            direction = -direction
            arrow = right if direction > 0 else left
        if not first or (arrow and random.random() < 0.5): first = arrow or first
    others = [(n, l) for n, l in ok if l.strip() not in side and l.strip() != pack["read_tab_info"]]
    choice = first or others or ok
    n, l = random.choice(choice)
    if choice is others and l.strip() not in (pack["read_tab_previous"], pack["read_tab_next"]): variants_pressed += 1
    # the answer, then an empty line: the next text shows whole at once instead of being typed out
    p.stdin.write((n + "\n\n").encode()); p.stdin.flush()
p.stdin.write(b"q\n"); p.stdin.flush()
try: p.wait(20)
except Exception: p.kill()
print({"lang": lang, "screens": screens, "answers": variants_pressed, "endless_screens": endless_seen, "problems": len(problems)})
for k in list(problems)[:30]: print("  ", k)
sys.exit(1 if problems else 0)
