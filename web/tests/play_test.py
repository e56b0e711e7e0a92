"""The game in headless Chromium, played through real input: the page loads from morvane-server's web
root, the menu comes, "Start serving" is pressed, three turns are played, the screenshot shows the game,
and a reload goes on with the saved character.
Usage: play_test.py MORVANE_SERVER WEB_ROOT [SCREENSHOT]   (exit 77: no chromium or no built page)"""

import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import devtools  # noqa: E402

# Controls by the names the scenes give them, as the headless bot picks them: earlier groups first.
PREFERRED = [["NewLife", "ToMenu"], ["Start", "Play", "OpenGame"], ["Continue", "Prize", "Close", "Ok", "Skip"],
             ["Variant", "LuckPay", "LuckDecline"], ["Forward"], ["DialogA", "DialogB"]]
AVOIDED = ["Settings", "Reset", "Language", "Share", "Rate", "Quit", "Shop", "Store", "Ad", "Leaderboard",
           "Achievements"]
PROBE = "MorvanePage.probe()"


def pick(controls):
    usable = [c for c in controls if not any(part in c["name"] for part in AVOIDED)]
    for group in PREFERRED:
        for control in usable:
            if any(part in control["name"] for part in group):
                return control
    return None


def errors(browser):
    return browser.evaluate("MorvanePage.logs.filter(l => l.text.includes('[error]'))"
                            ".map(l => l.text)")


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

        turns, last_step, deadline = 0, None, time.time() + 120
        while turns < 3:
            if time.time() > deadline:
                raise AssertionError(f"only {turns} turns in time; last probe {browser.evaluate(PROBE)}")
            probe = browser.evaluate(PROBE)
            if probe and probe["scene"] in (1, 2):
                if probe["scene"] == 2:
                    if last_step is not None and probe["answeredStep"] != last_step:
                        turns += 1
                    last_step = probe["answeredStep"]
                control = pick(probe["controls"])
                if control:
                    browser.click(control["x"], control["y"])
            time.sleep(0.35)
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
