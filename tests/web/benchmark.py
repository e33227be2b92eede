#!/usr/bin/env python3
"""The page's time for one font against korvasto-cli's, in the same run:
the page's own timer (performance.now(), from the font in hand to its counts
and to its report drawn, shown beside the file in the page) over RUNS fresh
loads of the page, and korvasto-cli --json (the counts) and --html (the
report) over as many runs. Prints the medians.

    benchmark.py --page build-web/korvasto.html --cli build/cli/korvasto-cli \
        --lists lists [--runs 7] [FONT]
"""
import argparse
import pathlib
import shutil
import statistics
import subprocess
import sys
import tempfile
import time
import urllib.parse

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1] / "support"))
from chromium import Browser  # noqa: E402
from page_test import open_page, serve, wait_idle  # noqa: E402


def cli_ms(args, cwd):
    started = time.perf_counter()
    subprocess.run(args, cwd=cwd, check=True, stdout=subprocess.DEVNULL)
    return (time.perf_counter() - started) * 1000


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--page", required=True)
    parser.add_argument("--cli", required=True)
    parser.add_argument("--lists", required=True)
    parser.add_argument("--chromium", default=shutil.which("chromium") or "chromium")
    parser.add_argument("--runs", type=int, default=7)
    parser.add_argument("font", nargs="?",
                        default="/usr/share/fonts/truetype/babelstone/BabelStoneHan.ttf")
    args = parser.parse_args()
    font = pathlib.Path(args.font).resolve()
    cli = str(pathlib.Path(args.cli).resolve())
    lists = str(pathlib.Path(args.lists).resolve())
    work = pathlib.Path(tempfile.mkdtemp(prefix="korvasto-web-bench-"))
    browser = server = None
    try:
        shutil.copy(args.page, work / "korvasto.html")
        (work / font.name).symlink_to(font)
        server = serve(work)
        url = (f"http://127.0.0.1:{server.server_address[1]}/korvasto.html?font="
               + urllib.parse.quote(font.name))
        browser = Browser(args.chromium, str(work / "profile"))
        counted, page, count, report = [], [], [], []
        for run in range(args.runs):
            if run == 0:
                open_page(browser, url)
            else:
                browser.call("Page.navigate", url=url + f"&run={run}")
                browser.wait_for(f"location.search.endsWith('run={run}')")
            file = wait_idle(browser, 1)[0]
            if "face" not in file["entries"][0]:
                sys.exit(f"benchmark.py: the page did not count {font}: {file['entries']}")
            counted.append(file["countedMs"])
            page.append(file["ms"])
            count.append(file["countMs"])
            report.append(file["reportMs"])
        base = [cli, "--lists", lists]
        json_ms = [cli_ms(base + ["--json", font.name], font.parent) for _ in range(args.runs)]
        html = str(work / "report.html")
        html_ms = [cli_ms(base + ["--html", html, font.name], font.parent)
                   for _ in range(args.runs)]
    finally:
        if browser:
            browser.close()
        if server:
            server.shutdown()
        shutil.rmtree(work, ignore_errors=True)
    median = statistics.median
    print(f"{font.name} ({font.stat().st_size / 1048576:.1f} MiB), medians of {args.runs} runs:")
    print(f"  the page, counted: {median(counted):.0f} ms (the count in the worker "
          f"{median(count):.0f} ms)")
    print(f"  the page, shown: {median(page):.0f} ms (the report in the worker "
          f"{median(report):.0f} ms)")
    print(f"  korvasto-cli --json: {median(json_ms):.0f} ms; counted / --json = "
          f"{median(counted) / median(json_ms):.1f}")
    print(f"  korvasto-cli --html: {median(html_ms):.0f} ms; shown / --html = "
          f"{median(page) / median(html_ms):.1f}")


if __name__ == "__main__":
    main()
