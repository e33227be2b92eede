#!/usr/bin/env python3
"""Opens an HTML report in headless Chromium and uses it as a person would:
a mouse click on one cell, Enter on another, then "Copy characters". Talks
to Chromium through the DevTools protocol over a pipe, so no port is opened.

    click_report.py CHROMIUM PROFILE_DIR REPORT CLICK_CELL ENTER_CELL

CLICK_CELL and ENTER_CELL are cell ids ("c-FACE-ROW"). Prints, for each of
the two cells, "opened FACE ROW", the characters the dialog then draws one
per line, and "--"; last "copy: <what the page says>".
"""
import fcntl
import json
import os
import pathlib
import subprocess
import sys
import time


class Browser:
    def __init__(self, chromium, profile):
        to_browser = os.pipe()
        from_browser = os.pipe()
        # High numbers first, so that moving them to 3 and 4 clobbers nothing.
        read_end = fcntl.fcntl(to_browser[0], fcntl.F_DUPFD, 10)
        write_end = fcntl.fcntl(from_browser[1], fcntl.F_DUPFD, 10)

        def give_pipes():
            os.dup2(read_end, 3)
            os.dup2(write_end, 4)

        args = [chromium, "--headless", "--disable-gpu", "--no-first-run",
                "--disable-background-networking", "--disable-component-update",
                "--disable-sync", "--user-data-dir=" + profile, "--remote-debugging-pipe",
                "--window-size=1280,800", "about:blank"]
        if os.geteuid() == 0:
            args.append("--no-sandbox")
        self.process = subprocess.Popen(args, pass_fds=(3, 4), preexec_fn=give_pipes,
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        for fd in (to_browser[0], from_browser[1], read_end, write_end):
            os.close(fd)
        self.out = os.fdopen(to_browser[1], "wb")
        self.inp = os.fdopen(from_browser[0], "rb")
        self.next_id = 0
        self.session = None

    def call(self, method, **params):
        self.next_id += 1
        message = {"id": self.next_id, "method": method, "params": params}
        if self.session:
            message["sessionId"] = self.session
        self.out.write(json.dumps(message).encode() + b"\0")
        self.out.flush()
        while True:
            reply = json.loads(self.read_message())
            if reply.get("id") == self.next_id:
                if "error" in reply:
                    raise RuntimeError(method + ": " + json.dumps(reply["error"]))
                return reply["result"]

    def read_message(self):
        data = bytearray()
        while True:
            byte = self.inp.read(1)
            if not byte:
                raise RuntimeError("Chromium closed the pipe")
            if byte == b"\0":
                return data.decode()
            data += byte

    def value(self, expression):
        result = self.call("Runtime.evaluate", expression=expression, returnByValue=True,
                           awaitPromise=True)
        if "exceptionDetails" in result:
            raise RuntimeError(expression + ": " + json.dumps(result["exceptionDetails"]))
        return result["result"].get("value")

    def wait_for(self, expression, tries=200):
        for _ in range(tries):
            try:
                if self.value(expression):
                    return
            except RuntimeError:
                pass  # no document yet
            time.sleep(0.025)
        raise RuntimeError("the page never came to: " + expression)

    def close(self):
        self.session = None
        try:
            self.call("Browser.close")
        except RuntimeError:
            pass
        self.process.wait(timeout=30)


def opened(browser):
    browser.wait_for("document.getElementById('missing').open")
    face = browser.value("document.getElementById('missing').dataset.face")
    row = browser.value("document.getElementById('missing').dataset.row")
    glyphs = browser.value(
        "Array.from(document.querySelectorAll('#missing-chars .glyph'), g => g.textContent)")
    print("opened", face, row)
    for glyph in glyphs:
        print(glyph)
    print("--")


def main():
    chromium, profile, report, click_cell, enter_cell = sys.argv[1:6]
    browser = Browser(chromium, profile)
    try:
        target = browser.call("Target.createTarget", url=pathlib.Path(report).resolve().as_uri())
        browser.session = browser.call("Target.attachToTarget", targetId=target["targetId"],
                                       flatten=True)["sessionId"]
        browser.wait_for("document.documentElement.dataset.readyMs !== undefined")

        browser.value(f"document.getElementById('{click_cell}')"
                      ".scrollIntoView({block: 'center', inline: 'center'})")
        rect = f"document.getElementById('{click_cell}').getBoundingClientRect()"
        box = browser.value(f"[{rect}].map(r => [r.x + r.width / 2, r.y + r.height / 2])[0]")
        for kind in ("mousePressed", "mouseReleased"):
            browser.call("Input.dispatchMouseEvent", type=kind, x=box[0], y=box[1],
                         button="left", clickCount=1)
        opened(browser)

        browser.value("document.getElementById('missing').close()")
        browser.value(f"document.getElementById('{enter_cell}').focus()")
        for kind in ("keyDown", "keyUp"):
            browser.call("Input.dispatchKeyEvent", type=kind, key="Enter", code="Enter",
                         windowsVirtualKeyCode=13)
        opened(browser)

        browser.value("document.getElementById('missing-copy').click()")
        browser.wait_for("document.getElementById('missing-status').textContent !== ''")
        print("copy:", browser.value("document.getElementById('missing-status').textContent"))
    finally:
        browser.close()


if __name__ == "__main__":
    main()
