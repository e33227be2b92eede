#!/usr/bin/env python3
"""Opens an HTML report in headless Chromium and uses it as a person would:
a mouse click on one cell, Enter on another, "Copy characters" and "Save as
text"; then a click on one row's name, again, Enter on another's, and the
toggle that hides the faces that count nothing. Talks to Chromium through
the DevTools protocol over a pipe (tests/support/chromium.py), so no port is
opened.

    click_report.py CHROMIUM PROFILE_DIR REPORT CLICK_CELL ENTER_CELL CLICK_ROW ENTER_ROW

CLICK_CELL and ENTER_CELL are cell ids ("c-FACE-ROW"), CLICK_ROW and
ENTER_ROW row numbers from 0. Prints, for each of the two cells, "opened
FACE ROW", the characters the dialog then draws one per line, and "--";
then "copy: <what the page says>", "saved <file name>" and the saved file's
lines, and "--"; then the faces' numbers in the order shown after each
sort ("sorted: 0 2 1") and after the toggle ("shown: 0 2").
"""
import pathlib
import sys
import time

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1] / "support"))
from chromium import Browser  # noqa: E402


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


def click(browser, element):
    """A mouse click in the middle of `element` (a JavaScript expression)."""
    browser.value(f"{element}.scrollIntoView({{block: 'center', inline: 'center'}})")
    box = browser.value(f"[{element}.getBoundingClientRect()]"
                        ".map(r => [r.x + r.width / 2, r.y + r.height / 2])[0]")
    for kind in ("mousePressed", "mouseReleased"):
        browser.call("Input.dispatchMouseEvent", type=kind, x=box[0], y=box[1],
                     button="left", clickCount=1)


def press_enter(browser, element):
    browser.value(f"{element}.focus()")
    for kind in ("keyDown", "keyUp"):
        browser.call("Input.dispatchKeyEvent", type=kind, key="Enter", code="Enter",
                     windowsVirtualKeyCode=13, text="\r" if kind == "keyDown" else "")


def face_order(browser):
    return browser.value("Array.from(document.querySelectorAll('#matrix thead th[id^=\"face-\"]'),"
                         " th => th.id.slice(5)).join(' ')")


def main():
    chromium, profile, report, click_cell, enter_cell, click_row, enter_row = sys.argv[1:8]
    downloads = pathlib.Path(profile) / "downloads"
    downloads.mkdir(parents=True, exist_ok=True)
    browser = Browser(chromium, profile, size=(1280, 800))
    try:
        browser.call("Browser.setDownloadBehavior", behavior="allow",
                     downloadPath=str(downloads.resolve()))
        target = browser.call("Target.createTarget", url=pathlib.Path(report).resolve().as_uri())
        browser.session = browser.call("Target.attachToTarget", targetId=target["targetId"],
                                       flatten=True)["sessionId"]
        browser.wait_for("document.documentElement.dataset.readyMs !== undefined")

        click(browser, f"document.getElementById('{click_cell}')")
        opened(browser)

        browser.value("document.getElementById('missing').close()")
        press_enter(browser, f"document.getElementById('{enter_cell}')")
        opened(browser)

        browser.value("document.getElementById('missing-copy').click()")
        browser.wait_for("document.getElementById('missing-status').textContent !== ''")
        print("copy:", browser.value("document.getElementById('missing-status').textContent"))

        click(browser, "document.getElementById('missing-save')")
        for _ in range(400):
            saved = [p for p in downloads.iterdir() if not p.name.endswith(".crdownload")]
            if saved:
                break
            time.sleep(0.025)
        else:
            raise RuntimeError("nothing was saved")
        time.sleep(0.2)  # the file is renamed when complete; let it settle
        saved = [p for p in downloads.iterdir() if not p.name.endswith(".crdownload")]
        print("saved", saved[0].name)
        print(saved[0].read_text(encoding="utf-8"), end="")
        print("--")
        browser.value("document.getElementById('missing').close()")

        button = "document.querySelector('button.sort[data-row=\"{}\"]')"
        click(browser, button.format(click_row))
        print("sorted:", face_order(browser))
        click(browser, button.format(click_row))
        print("sorted:", face_order(browser))
        press_enter(browser, button.format(enter_row))
        print("sorted:", face_order(browser))
        click(browser, "document.getElementById('hide-empty')")
        print("shown:", face_order(browser))
    finally:
        browser.close()


if __name__ == "__main__":
    main()
