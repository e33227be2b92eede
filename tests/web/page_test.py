#!/usr/bin/env python3
"""The browser page in headless Chromium, against korvasto-cli.

Serves the page and the fonts on 127.0.0.1, opens the page with a ?font= for
every font, then drops one file on it and chooses another through its file
field (DevTools protocol, over a pipe), and checks that every face's count is
korvasto-cli --json's for the same file and every error korvasto-cli's
message for it, opened from the web server and from a file; that a text
dropped or pasted gives every face korvasto-cli --chars's row for it, and a
text that is not UTF-8 its message; that a file that is not a font and a ?font= that names
nothing each get their message while the others are counted; and that the
page asked the network for nothing but itself and the fonts it was named.

    page_test.py --page build-web/korvasto.html --cli build/cli/korvasto-cli \
        --lists lists [--chromium chromium] [--screenshot docs/x.png] FONT...

With --screenshot, the first three fonts are shown and the page is saved as
PNG instead. Prints each file's time in the page (its performance.now()
timer) beside korvasto-cli's for the same file, for the benchmark.
"""
import argparse
import base64
import functools
import http.server
import json
import os
import pathlib
import shutil
import subprocess
import sys
import tempfile
import threading
import time
import urllib.parse

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1] / "support"))
from chromium import Browser  # noqa: E402


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass


def serve(folder):
    handler = functools.partial(QuietHandler, directory=str(folder))
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


def cli_answer(cli, lists, font, extra=()):
    """korvasto-cli's faces (JSON objects) and messages for `font`, given by
    its name alone in its own folder, as the page names it; and its time."""
    started = time.perf_counter()
    run = subprocess.run([cli, "--json", "--keep-going", "--lists", str(lists), *extra, font.name],
                         cwd=font.parent, capture_output=True, text=True)
    seconds = time.perf_counter() - started
    faces = [json.loads(line) for line in run.stdout.splitlines() if line]
    prefix = "korvasto-cli: "
    errors = [line[len(prefix):] for line in run.stderr.splitlines() if line.startswith(prefix)]
    return faces, errors, seconds


def page_files(browser):
    return browser.value("JSON.stringify(window.korvastoFiles.map(f => "
                         "({name: f.name, state: f.state, ms: f.ms, countedMs: f.countedMs, countMs: f.countMs, "
                         "reportMs: f.reportMs, "
                         "entries: f.entries})))")


def wait_idle(browser, count, seconds=300):
    browser.wait_for(f"window.korvastoFiles && window.korvastoFiles.length === {count} && "
                     "window.korvastoFiles.every(f => f.state === 'done') && "
                     f"document.documentElement.dataset.reportFiles === '{count}'", seconds)
    return json.loads(page_files(browser))


def compare(file, font, cli, lists, failures, extra=(), chars_name=None):
    """`extra` are korvasto-cli's further options; `chars_name` the name the
    page gives its own row where korvasto-cli names it otherwise."""
    faces, errors, seconds = cli_answer(cli, lists, font, extra)
    if chars_name:
        for face in faces:
            face["chars"]["name"] = chars_name
    page_faces = [entry["face"] for entry in file["entries"] if "face" in entry]
    page_errors = [entry["error"] for entry in file["entries"] if "error" in entry]
    if page_faces != faces:
        failures.append(f"{font}: the page counts {json.dumps(page_faces)}, "
                        f"korvasto-cli {json.dumps(faces)}")
    if page_errors != errors:
        failures.append(f"{font}: the page says {page_errors}, korvasto-cli {errors}")
    print(f"{font}: {len(page_faces)} faces, {len(page_errors)} errors; "
          f"page {file.get('countedMs') or file['ms']:.0f} ms, shown {file['ms']:.0f} ms (count {file.get('countMs') or 0:.0f}, report {file.get('reportMs') or 0:.0f}), korvasto-cli {seconds * 1000:.0f} ms")


def cli_output(cli, lists, font, form):
    """What korvasto-cli prints with `form` (--csv, --json) for `font` named
    alone in its own folder."""
    return subprocess.run([cli, form, "--keep-going", "--lists", str(lists), font.name],
                          cwd=font.parent, capture_output=True).stdout


def downloaded(browser, folder, button):
    """Clicks `button` of the page and gives the bytes of the file it saves."""
    for old in folder.iterdir():
        old.unlink()
    browser.value(f"document.getElementById('{button}').click()")
    deadline = time.time() + 30
    while time.time() < deadline:
        done = [p for p in folder.iterdir() if not p.name.endswith(".crdownload")]
        if done:
            time.sleep(0.2)
            return done[0].name, done[0].read_bytes()
        time.sleep(0.1)
    raise RuntimeError(f"{button} saved nothing")


def drop_file(browser, path):
    """Drags `path` onto the drop zone as a person would."""
    browser.value("document.getElementById('drop').scrollIntoView()")
    box = browser.value("[document.getElementById('drop').getBoundingClientRect()]"
                        ".map(r => [r.x + r.width / 2, r.y + r.height / 2])[0]")
    data = {"items": [], "files": [str(path)], "dragOperationsMask": 1}
    for kind in ("dragEnter", "dragOver", "drop"):
        browser.call("Input.dispatchDragEvent", type=kind, x=box[0], y=box[1], data=data)


def choose_file(browser, path):
    document = browser.call("DOM.getDocument")
    node = browser.call("DOM.querySelector", nodeId=document["root"]["nodeId"],
                        selector="#choose")
    browser.call("DOM.setFileInputFiles", files=[str(path)], nodeId=node["nodeId"])


def open_page(browser, url):
    target = browser.call("Target.createTarget", url="about:blank")
    browser.session = browser.call("Target.attachToTarget", targetId=target["targetId"],
                                   flatten=True)["sessionId"]
    browser.call("Network.enable")
    browser.call("Page.enable")
    browser.call("Page.navigate", url=url)


def check_glyphs(browser, page, cli, lists, font, failures):
    """Each face of the collection `font` (data/regional.ttc, see
    data/make_regional.py) is drawn by a FontFace of its own,
    the row's characters under each language, marked where korvasto-cli
    --regional lists them."""
    browser.call("Page.navigate", url=page)
    browser.wait_for("document.documentElement.dataset.state === 'idle'")
    choose_file(browser, font)
    wait_idle(browser, 1)
    frame = "document.getElementById('report').contentDocument"
    browser.wait_for(f"{frame} && {frame}.getElementById('matrix') !== null")
    row = browser.value(f"JSON.parse({frame}.getElementById('korvasto-data').textContent)"
                        ".rows.findIndex(r => r.key === 'gb2312')")
    for face, width in ((0, 100), (1, 200)):
        browser.value(f"{frame}.getElementById('c-{face}-{row}').click()")
        family = f"korvasto-face-{face}"
        browser.wait_for(f"{frame}.getElementById('glyphs').dataset.family === '{family}'"
                         f" && {frame}.querySelectorAll('#glyphs .glyph-language').length === 5",
                         seconds=60)
        # Two characters at 100 px in the face's FontFace: Plain's glyphs are
        # half as wide as Regional's.
        drawn = browser.value(
            f"(() => {{ const d = {frame}; const s = d.createElement('span');"
            f" s.style.font = '100px \"{family}\"'; s.textContent = '\u9aa8\u9aa8';"
            " d.body.appendChild(s); const w = s.getBoundingClientRect().width; s.remove();"
            f" return [w, Array.from(d.fonts).some(f => f.family === '{family}'"
            " && f.status === 'loaded')]; })()")
        if round(drawn[0]) != width or not drawn[1]:
            failures.append(f"face {face} of {font.name} is not drawn by a FontFace of its own:"
                            f" {drawn}")
        marked = browser.value(
            f"Object.fromEntries(Array.from({frame}.querySelectorAll('#glyphs .glyph-language'),"
            " c => [c.dataset.lang, Array.from(c.querySelectorAll('mark'),"
            " m => m.textContent.codePointAt(0))]))")
        for language, codes in marked.items():
            listed = subprocess.run([cli, "--lists", str(lists), "--regional", language, "gb2312",
                                     f"{font}#{face}"], capture_output=True, text=True).stdout
            want = [int(line.split()[0][2:], 16) for line in listed.splitlines()]
            if codes != want:
                failures.append(f"face {face}, {language}: marked {codes}, --regional {want}")
        if face == 1 and not marked.get("zh-Hans"):
            failures.append("the regional fixture marks nothing under zh-Hans")
        browser.value(f"{frame}.getElementById('missing').close()")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--page", required=True)
    parser.add_argument("--cli", required=True)
    parser.add_argument("--lists", required=True)
    parser.add_argument("--chromium", default=shutil.which("chromium") or "chromium")
    parser.add_argument("--screenshot")
    parser.add_argument("fonts", nargs="+")
    args = parser.parse_args()
    fonts = [pathlib.Path(font).resolve() for font in args.fonts]
    cli = str(pathlib.Path(args.cli).resolve())
    lists = pathlib.Path(args.lists).resolve()

    work = pathlib.Path(tempfile.mkdtemp(prefix="korvasto-web-"))
    browser = None
    server = None
    failures = []
    # One file to open or host, fonts, lists and WebAssembly inside: a page
    # that grows past this is slow to open over a network. The seventeen
    # lists are some 0.8 MB of it (610 KB before base64); with them the page is
    # 1.55 MB, where the eleven lists gave 1.1 MB.
    size = pathlib.Path(args.page).stat().st_size
    if size > 1_700_000:
        failures.append(f"the page is {size} bytes, more than 1.7 MB")
    # Made as any new file is, so that a web server running as another user
    # may read it.
    umask = os.umask(0)
    os.umask(umask)
    mode = pathlib.Path(args.page).stat().st_mode & 0o777
    if mode != 0o666 & ~umask:
        failures.append(f"the page has mode {mode:o}, not {0o666 & ~umask:o}")
    try:
        shutil.copy(args.page, work / "korvasto.html")
        # Each font in a folder of its own, under its own name, as the page
        # names it: two fonts may share a name.
        served = []
        for i, font in enumerate(fonts[:3] if args.screenshot else fonts):
            (work / "fonts" / str(i)).mkdir(parents=True)
            (work / "fonts" / str(i) / font.name).symlink_to(font)
            served.append(f"fonts/{i}/{urllib.parse.quote(font.name)}")
        # Files that are no fonts, among the fonts: each gets korvasto-cli's
        # message, and the fonts after them are still counted.
        broken = {"not-a-font.ttf": "This is a text file, not a font.\n", "empty.woff2": ""}
        for name, text in broken.items():
            (work / name).write_text(text)
        if not args.screenshot:
            served[1:1] = list(broken) + ["fonts/nowhere.ttf"]
        server = serve(work)
        origin = f"http://127.0.0.1:{server.server_address[1]}/"
        query = "&".join("font=" + urllib.parse.quote(path, safe="") for path in served)
        browser = Browser(args.chromium, str(work / "profile"))
        open_page(browser, origin + "korvasto.html?" + query)
        files = wait_idle(browser, len(served))

        if args.screenshot:
            browser.call("Emulation.setDeviceMetricsOverride", width=1280, height=900,
                         deviceScaleFactor=1, mobile=False)
            time.sleep(0.5)
            shot = browser.call("Page.captureScreenshot", format="png")
            pathlib.Path(args.screenshot).write_bytes(base64.b64decode(shot["data"]))
            print("saved", args.screenshot)
            return

        by_address = dict(zip(served, files))
        for path, font in zip([p for p in served if p.startswith("fonts/") and p != "fonts/nowhere.ttf"],
                              fonts):
            compare(by_address[path], font, cli, lists, failures)
        for name in broken:
            _, broken_errors, _ = cli_answer(cli, lists, work / name)
            expected = [{"error": message} for message in broken_errors]
            if not expected or by_address[name]["entries"] != expected:
                failures.append(f"{name}: the page says {by_address[name]['entries']}, "
                                f"korvasto-cli {expected}")
        nowhere = by_address["fonts/nowhere.ttf"]["entries"]
        if len(nowhere) != 1 or not nowhere[0].get("error", "").startswith(
                "nowhere.ttf: the address answered 404"):
            failures.append(f"a ?font= that names nothing: the page says {nowhere}")

        # A dropped file and a chosen one take the next columns, in order.
        drop_file(browser, fonts[0])
        files = wait_idle(browser, len(served) + 1)
        compare(files[-1], fonts[0], cli, lists, failures)
        choose_file(browser, fonts[-1])
        files = wait_idle(browser, len(served) + 2)
        compare(files[-1], fonts[-1], cli, lists, failures)

        # The downloads are korvasto-cli's own bytes for the same files, in
        # the order given (the files that are no fonts give no line).
        saved = work / "downloads"
        saved.mkdir()
        browser.call("Browser.setDownloadBehavior", behavior="allow", downloadPath=str(saved))
        counted_fonts = fonts + [fonts[0], fonts[-1]]
        for button, form, name in (("download-csv", "--csv", "korvasto-counts.csv"),
                                   ("download-json", "--json", "korvasto-counts.jsonl")):
            outputs = [cli_output(cli, lists, font, form) for font in counted_fonts]
            if form == "--csv":
                header = outputs[0].split(b"\n", 1)[0] + b"\n"
                want = header + b"".join(out.split(b"\n", 1)[1] for out in outputs)
            else:
                want = b"".join(outputs)
            got_name, got = downloaded(browser, saved, button)
            if (got_name, got) != (name, want):
                failures.append(f"{button} saves {got_name} of {len(got)} bytes, "
                                f"not korvasto-cli {form}'s {len(want)} as {name}")

        # The switch speaks Chinese, the report in its frame too, with the
        # same counts; and back.
        def spoken():
            return browser.value(
                "(() => { const d = document.getElementById('report').contentDocument; return {"
                "page: document.documentElement.lang, clear: document.getElementById('clear')"
                ".textContent, report: d.documentElement.lang, corner: d.querySelector("
                "'#matrix th.corner').textContent, h1: d.querySelector('header h1').textContent,"
                "counts: Array.from(d.querySelectorAll('#matrix td.cell .count'), c => c.textContent)"
                "}; })()")
        english = spoken()
        browser.value("document.getElementById('language').click()")
        chinese = spoken()
        want = dict(english, page="zh-Hans", clear="\u6e05\u9664", report="zh-Hans",
                    corner="\u5b57\u7b26\u96c6\u6216\u533a\u5757",
                    h1="Korvasto \u8986\u76d6\u62a5\u544a")
        if chinese != want:
            failures.append(f"in Chinese the page shows {chinese}, not {want}")
        browser.value("document.getElementById('language').click()")
        if spoken() != english:
            failures.append(f"back in English the page shows {spoken()}, not {english}")

        # Every face has its column in the report, and every error its own.
        columns = browser.value(
            "Array.from(document.getElementById('report').contentDocument"
            ".querySelectorAll('#matrix thead th:not(.corner)'), th => th.className)")
        entries = [entry for file in files for entry in file["entries"]]
        want = ["failed" if "error" in entry else "" for entry in entries]
        if columns != want:
            failures.append(f"the report's columns are {columns}, the entries {want}")
        # Sorted by a row, the report draws its matrix again, the failed
        # columns with it.
        browser.value("document.getElementById('report').contentDocument"
                      ".querySelector('button.sort').click()")
        sorted_columns = browser.value(
            "Array.from(document.getElementById('report').contentDocument"
            ".querySelectorAll('#matrix thead th:not(.corner)'), th => th.className)")
        if sorted_columns.count("failed") != want.count("failed") or len(sorted_columns) != len(want):
            failures.append(f"sorted, the report's columns are {sorted_columns}")
        cell = browser.value("(() => { const d = document.getElementById('report')"
                             ".contentDocument; d.querySelector('td.cell:not(.complete)').click();"
                             " return d.getElementById('missing').open; })()")
        if not cell:
            failures.append("a cell's missing characters did not open")

        # The own text, dropped as a file, pasted, or chosen and not UTF-8: every face
        # counted so far counts it as korvasto-cli --chars does, and so does
        # a font given after it.
        text = work / "own text.txt"
        text.write_text("永和九年，岁在癸丑。\n暮春之初 會于會稽山陰之蘭亭\t𠮷𪚥 ABC\n", encoding="utf-8")
        chars = ("--chars", str(text))
        counted = fonts + [fonts[0], fonts[-1]]

        def chars_answered(n):
            browser.wait_for(f"document.documentElement.dataset.charsSets === '{n}'")
            return json.loads(page_files(browser))

        def choose_text(path):
            document = browser.call("DOM.getDocument")
            node = browser.call("DOM.querySelector", nodeId=document["root"]["nodeId"],
                                selector="#chars-file")
            browser.call("DOM.setFileInputFiles", files=[str(path)], nodeId=node["nodeId"])

        drop_file(browser, text)
        files = chars_answered(1)
        by_name = [f for f in files if f["name"] not in broken and f["name"] != "nowhere.ttf"]
        for file, font in zip(by_name, counted):
            compare(file, font, cli, lists, failures, chars)
        browser.wait_for("document.getElementById('report').contentDocument"
                         ".querySelector('#matrix tr[data-key=\"chars\"]') !== null")
        choose_file(browser, fonts[0])
        files = wait_idle(browser, len(served) + 3)
        compare(files[-1], fonts[0], cli, lists, failures, chars)
        browser.value("(() => { document.getElementById('chars-text').value = "
                      + json.dumps(text.read_text(encoding="utf-8"))
                      + "; document.getElementById('chars-count').click(); })()")
        files = chars_answered(2)
        compare(files[-1], fonts[0], cli, lists, failures, chars, chars_name="pasted text")
        bad = work / "latin1.txt"
        bad.write_bytes("caf\u00e9\n".encode("latin-1"))
        choose_text(bad)
        chars_answered(3)
        run = subprocess.run([cli, "--json", "--lists", str(lists), "--chars", bad.name,
                              str(fonts[0])], cwd=work, capture_output=True, text=True)
        bad_errors = [line.removeprefix("korvasto-cli: ") for line in run.stderr.splitlines()]
        said = browser.value("document.getElementById('chars-note').textContent")
        if [said] != bad_errors:
            failures.append(f"a text that is not UTF-8: the page says {said!r}, "
                            f"korvasto-cli {bad_errors}")

        # Opened from a file, by a browser that asks for Chinese first, it
        # speaks Chinese, and counts a chosen font as well.
        open_page(browser, "about:blank")
        browser.call("Emulation.setUserAgentOverride", userAgent=browser.value("navigator.userAgent"),
                     acceptLanguage="zh-CN,zh;q=0.9,en;q=0.8")
        browser.call("Page.navigate", url=(work / "korvasto.html").as_uri())
        browser.wait_for("document.documentElement.dataset.state === 'idle'")
        lang = browser.value("document.documentElement.lang")
        if lang != "zh-Hans":
            failures.append(f"a browser asking for Chinese gets the page in {lang}")
        choose_file(browser, fonts[0])
        local = wait_idle(browser, 1)
        compare(local[0], fonts[0], cli, lists, failures)

        check_glyphs(browser, (work / "korvasto.html").as_uri(), cli, lists,
                     pathlib.Path(__file__).resolve().parent / "data" / "regional.ttc", failures)

        allowed = {origin + "korvasto.html?" + query, (work / "korvasto.html").as_uri()}
        allowed |= {origin + path for path in served}
        others = [url for url in browser.requests if url not in allowed
                  and not url.startswith(("blob:", "data:", "about:"))]
        if others:
            failures.append(f"the page asked for more than itself and its fonts: {others}")
    finally:
        if browser:
            browser.close()
        if server:
            server.shutdown()
        shutil.rmtree(work, ignore_errors=True)
    for failure in failures:
        print("FAIL:", failure)
    if failures:
        sys.exit(1)
    print("ok")


if __name__ == "__main__":
    main()
