"""The bridge to the social network's page, driven through the page stand-in in headless Chromium:
the invitation check after a successful start, requests one at a time in order, and a page that fails
(start-up and every call) giving logged errors while the queue goes on, and a page that never answers
holding each request only for the answer time-out (shortened here by a page setting).
Usage: bridge_test.py MORVANE_SERVER WEB_ROOT   (exit 77: no chromium or no built page)"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import devtools  # noqa: E402

CHECK = 'FAPI.UI.showInvite("check");'


def open_page(browser, url, mode):
    browser.call("Page.navigate", url=f"{url}/?ok={mode}")
    browser.wait_for("typeof MorvanePage !== 'undefined' && MorvanePage.running"
                     " && MorvaneStandIn.calls.includes('init')", 60, f"the game and the stand-in ({mode})")


def main():
    server_binary, web_root = sys.argv[1], sys.argv[2]
    if not devtools.find_chromium() or not os.path.exists(os.path.join(web_root, "morvane.wasm")):
        print("skipped: no chromium or no built page (make web)")
        return 77
    server = devtools.Server(server_binary, web_root)
    browser = devtools.Browser()
    try:
        open_page(browser, server.url, "succeed")
        browser.wait_for("MorvanePage.bridge.evaluated.length === 1", 30, "the invitation check")
        assert browser.evaluate("MorvanePage.bridge.evaluated[0]") == CHECK
        browser.wait_for("MorvanePage.logs.some(l => l.text.includes('The page answered')) ||"
                         " MorvaneStandIn.calls.includes('showInvite:check')", 10, "the check reaching the stand-in")
        # Two more while the check may still be in flight: each goes only once the one before is answered.
        browser.evaluate("MorvanePage.enqueue('FAPI.UI.showInvite(\"first\");');"
                         " MorvanePage.enqueue('FAPI.UI.showInvite(\"second\");'); true")
        assert browser.evaluate("MorvanePage.bridge.evaluated.filter(s => s.includes('second')).length") == 0
        browser.wait_for("MorvanePage.bridge.evaluated.length === 3", 10, "the queued requests")
        order = browser.evaluate("MorvaneStandIn.calls")
        assert order == ["init", "showInvite:check", "showInvite:first", "showInvite:second"], order
        browser.wait_for("MorvanePage.logs.filter(l => l.text.includes('The page answered: ok')).length === 2",
                         10, "both answers")

        open_page(browser, server.url, "fail")
        browser.wait_for("MorvanePage.logs.some(l => l.text.includes('[error] The stand-in was told to fail'))", 10,
                         "the failed start-up logged as an error")
        browser.evaluate("MorvanePage.enqueue('FAPI.UI.showInvite(\"a\");');"
                         " MorvanePage.enqueue('FAPI.UI.showInvite(\"b\");'); true")
        browser.wait_for("MorvaneStandIn.calls.includes('showInvite:b')", 10, "the queue going on after a failure")
        failures = browser.evaluate("MorvanePage.logs.filter(l => l.text.includes('[error] The page did not take'))"
                                    ".length")
        assert failures == 2, f"{failures} failed calls logged as errors, expected 2"
    finally:
        browser.close()
        server.close()

    # A page that starts but never answers: each request waits out the time-out, logged, and the next goes.
    server = devtools.Server(server_binary, web_root, page_settings="[page]\nanswer_timeout_seconds = 1.5\n")
    browser = devtools.Browser()
    try:
        open_page(browser, server.url, "never")
        # The check goes out once the start-up has been answered; a request queued before it would go first.
        browser.wait_for("MorvanePage.bridge.evaluated.length === 1", 30, "the invitation check (never)")
        browser.evaluate("MorvanePage.enqueue('FAPI.UI.showInvite(\"late\");'); true")
        browser.wait_for("MorvaneStandIn.calls.includes('showInvite:late')", 20, "the queue going on past silence")
        unanswered = browser.evaluate("MorvanePage.logs.filter(l => l.text.includes('[error] The page did not answer'))"
                                      ".map(l => l.text)")
        assert len(unanswered) >= 1 and "check" in unanswered[0], unanswered
        print("bridge: check, order, failures and silence as expected")
        return 0
    finally:
        browser.close()
        server.close()


if __name__ == "__main__":
    sys.exit(main())
