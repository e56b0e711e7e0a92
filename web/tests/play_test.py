"""The game in headless Chromium, played through real input: the page loads from morvane-server's web
root, the menu comes, "Start serving" is pressed, three turns are played (with a name typed into the
letter's field through the page's text box, as a phone's keyboard types), the screenshot shows the game,
and a reload goes on with the saved character.
Usage: play_test.py MORVANE_SERVER WEB_ROOT [SCREENSHOT]   (exit 77: no chromium or no built page)"""

import os
import random
import re
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import devtools  # noqa: E402


def control_names():
    """The names the scenes give the controls, by their constants' names in scenes/ControlNames.h, the
    header the headless bot reads: a control renamed there is renamed here too."""
    header = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scenes", "ControlNames.h")
    with open(header, encoding="utf-8") as f:
        text = f.read()
    names = {constant: [value] for constant, value in
             re.findall(r'inline constexpr const char\* (\w+) = "([^"]+)";', text)}
    for constant, values in re.findall(r"inline constexpr std::array<const char\*, \d+> (\w+) = \{([^}]*)\};", text):
        names[constant] = re.findall(r'"([^"]+)"', values)
    return names


# The controls pressed, by their whole names, a group at a time (earlier groups first) as the headless
# bot presses them: an ended game's way on, the road into the game, going on and closing, answering,
# forward, a dialog's buttons. Nothing else is pressed, so nothing leaves the game, changes a setting
# or pays.
PREFERRED = [["NEW_LIFE", "ENDLESS_NEW_LIFE"], ["START_GAME", "PLAY_GAME"],
             ["CONSEQUENCES_CONTINUE", "RESULTS_CONTINUE", "NEW_YEAR_CONTINUE", "PRIZE", "CLOSE_FILE", "CLOSE_QUESTS",
              "CLOSE_IAP", "CLOSE_DESCRIPTION", "CLOSE_SETTINGS", "GAME_SERVICE_CLOSE", "CLOSE_ITEM", "CLOSE_SHOP",
              "CLOSE_INVENTORY", "CLOSE_RATE_PAGE", "CLOSE_ENDLESS_PAGE", "LETTER_REWARD", "CLOSE_LETTER"],
             ["VARIANTS", "LUCK_PAY", "LUCK_DECLINE"], ["FORWARD"], ["DIALOG_BUTTON_A", "DIALOG_BUTTON_B"]]
NAMES = control_names()
GROUPS = [{name for constant in group for name in NAMES[constant]} for group in PREFERRED]
PROBE = "MorvanePage.probe()"


ANSWERS = GROUPS[3]
PURCHASE_PANEL_CLOSE = NAMES["CLOSE_IAP"][0]


def pick(controls, chooser, refused):
    """A control of the first group that has one, chosen at random within the group as the headless bot
    does, but never an answer in `refused`: one that opened the purchase panel, as it costs more than
    the character has (pressed again, it would open the panel again)."""
    for group in GROUPS:
        found = [c for c in controls if c["name"] in group and c["name"] not in refused]
        if found:
            return chooser.choice(found)
    return None


def answer_outcome(browser, timeout=3):
    """After an answer was pressed: "refused" when the purchase panel opens, "taken" when the answers go,
    None when neither happens in time (the press missed a control still moving in)."""
    deadline = time.time() + timeout
    while time.time() < deadline:
        probe = browser.evaluate(PROBE)
        names = {c["name"] for c in probe["controls"]} if probe else set()
        if PURCHASE_PANEL_CLOSE in names:
            return "refused"
        if probe and not names & ANSWERS:
            return "taken"
        time.sleep(0.1)
    return None


def errors(browser):
    return browser.evaluate("MorvanePage.logs.filter(l => l.text.includes('[error]'))"
                            ".map(l => l.text)")


def field_text(browser):
    return browser.evaluate("(() => { const p = MorvanePage.probe(); return p && p.field ? p.field.text : null; })()")


def type_a_name(browser, letter_open):
    """Opens the letter, taps its name field and types a name the way a phone's keyboard does: a word
    composed and then committed into the focused text box; Enter ends the edit and lets the box go."""
    browser.click(letter_open["x"], letter_open["y"])
    field = browser.wait_for("(() => { const p = MorvanePage.probe(); return p && p.field && p.field.name === "
                             "'LetterName' ? p.controls.find(c => c.name === 'LetterName') : null; })()", 10,
                             "the letter's name field")
    browser.click(field["x"], field["y"])
    assert browser.evaluate("document.activeElement.id") == "text-box", "the tapped field left the text box unfocused"
    browser.call("Input.imeSetComposition", text="Маш", selectionStart=3, selectionEnd=3)
    browser.wait_for("MorvanePage.probe().field.text === 'Маш'", 5, "the composed word in the field")
    browser.call("Input.insertText", text="Машенька")
    browser.wait_for("MorvanePage.probe().field.text === 'Машенька'", 5, "the committed word in place of the composed one")
    browser.call("Input.insertText", text=" Ивановна")
    browser.wait_for("MorvanePage.probe().field.text === 'Машенька Ивановна'", 5, "text typed after the word")
    browser.call("Input.dispatchKeyEvent", type="keyDown", key="Backspace", code="Backspace",
                 windowsVirtualKeyCode=8)
    browser.call("Input.dispatchKeyEvent", type="keyDown", key="Enter", code="Enter", windowsVirtualKeyCode=13)
    browser.wait_for("(() => { const p = MorvanePage.probe(); return p && !p.field"
                     " && document.activeElement.id !== 'text-box'; })()", 5, "the edit to end and the box to let go")
    name = browser.evaluate("MorvanePage.probe().controls.find(c => c.name === 'LetterName').label")
    assert name == "Машенька Ивановн", f"the field reads {name!r}"
    print(f"typed {name!r} into the letter")


def main():
    server_binary, web_root = sys.argv[1], sys.argv[2]
    shot_path = sys.argv[3] if len(sys.argv) > 3 else os.path.join(web_root, "..", "play-test.png")
    if not devtools.find_chromium() or not os.path.exists(os.path.join(web_root, "morvane.wasm")):
        print("skipped: no chromium or no built page (make web)")
        return 77
    server = devtools.Server(server_binary, web_root)
    browser = devtools.Browser()
    try:
        started = time.time()
        browser.call("Page.navigate", url=server.url + "/")
        start = browser.wait_for(
            "(() => { const p = MorvanePage.probe(); if (!p || p.scene !== 1) return null;"
            " return p.controls.find(c => c.label === 'Start serving') || null; })()", 60, "the menu")
        menu_seconds = time.time() - started
        print(f"menu after {menu_seconds:.2f} s")
        browser.click(start["x"], start["y"])

        turns, last_step, deadline, typed = 0, None, time.time() + 120, False
        chooser = random.Random(1)
        refused = {}  # answered step: the answers that opened the purchase panel there
        while turns < 3:
            if time.time() > deadline:
                raise AssertionError(f"only {turns} turns in time; last probe {browser.evaluate(PROBE)}")
            probe = browser.evaluate(PROBE)
            if probe and probe["scene"] in (1, 2):
                if probe["scene"] == 2:
                    if last_step is not None and probe["answeredStep"] != last_step:
                        turns += 1
                    last_step = probe["answeredStep"]
                letter = next((c for c in probe["controls"] if c["name"] == "LetterOpen"), None)
                if letter and not typed:
                    type_a_name(browser, letter)
                    typed = True
                    continue
                step_refused = refused.setdefault(probe["answeredStep"], set())
                control = pick(probe["controls"], chooser, step_refused)
                if control:
                    browser.click(control["x"], control["y"])
                    if control["name"] in ANSWERS and answer_outcome(browser) == "refused":
                        step_refused.add(control["name"])
                        print(f"{control['name']} opened the purchase panel at step {probe['answeredStep']}")
            time.sleep(0.35)
        assert typed, "the letter never offered itself"
        print(f"played {turns} turns")

        png = browser.screenshot(shot_path)
        colours = browser.evaluate(
            "(() => { const c = document.getElementById('game'); const d = c.getContext('2d')"
            ".getImageData(0, 0, c.width, c.height).data; const seen = new Set();"
            " for (let i = 0; i < d.length; i += 4 * 97) seen.add(d[i] << 16 | d[i + 1] << 8 | d[i + 2]);"
            " return seen.size; })()")
        assert len(png) > 20000 and colours > 50, f"the screenshot looks blank ({len(png)} bytes, {colours} colours)"

        saved = browser.wait_for("(() => { const p = MorvanePage.probe(); return p && p.status === 'alive'"
                                 " && p.step > 0 ? p : null; })()", 30, "a character serving")
        found = errors(browser)
        assert not found, f"errors in the game's log: {found}"
        browser.call("Page.reload")
        again = browser.wait_for("(() => { const p = MorvanePage.probe(); return p && p.scene === 2 ? p : null; })()",
                                 60, "the game scene after the reload")
        assert again["step"] >= saved["step"] and again["status"] == "alive", \
            f"the reload did not go on with the saved character: before {saved}, after {again}"
        print(f"reload went on at step {again['step']} (saved at {saved['step']})")
        return 0
    finally:
        browser.close()
        server.close()


if __name__ == "__main__":
    sys.exit(main())
