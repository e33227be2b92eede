#!/usr/bin/env python3
"""Builds korvasto.html, one page that needs nothing but itself: web/page.html
with its style sheet, its script and the worker (core.js, the WebAssembly
core, then web/worker.js) written into it, and a Content-Security-Policy that
allows exactly these and the report's own style sheet and script (the report
is drawn in a frame of the page, which takes the page's policy), and no
request but for fonts of the page's own origin.

    make_page.py --core core.js --web web/ --page forms/page/ \
                 --licenses DIR --version 0.1.0 --out korvasto.html
"""
import argparse
import base64
import hashlib
import os
import pathlib
import re
import sys
import tempfile


def source_hash(text):
    digest = hashlib.sha256(text.encode("utf-8")).digest()
    return "'sha256-" + base64.b64encode(digest).decode("ascii") + "'"


def checked(text, where, closing):
    """`text` may not end the element it is written into."""
    if closing in text.lower():
        sys.exit(f"make_page.py: {where} holds {closing!r}, which would end its element early")
    return text


def lean(script):
    """`script` without its lines that are only a comment and without the
    indentation of its lines: they are for the page's developers, and the page
    has a size budget to keep (the script has no text that spans lines). The
    same rule as forms/page/embed_page.cmake's, which leans the report's
    script before the report's CSP names its hash."""
    script = re.sub(r"\n[ \t]*//[^\n]*", "", "\n" + script)
    return re.sub(r"\n[ \t]+", "\n", script)[1:]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--core", required=True)
    parser.add_argument("--web", required=True)
    parser.add_argument("--page", required=True)
    parser.add_argument("--licenses", required=True)
    parser.add_argument("--version", required=True)
    parser.add_argument("--out", required=True)
    args = parser.parse_args()
    web = pathlib.Path(args.web)
    page = pathlib.Path(args.page)

    read = lambda path: pathlib.Path(path).read_text(encoding="utf-8")
    style = checked(read(web / "page.css"), "page.css", "</style")
    script = checked(lean(read(web / "page.js")), "page.js", "</script")
    worker = checked(read(args.core) + "\n" + lean(read(web / "worker.js")), "the worker",
                     "</script")
    report_style = read(page / "report.css")
    report_script = lean(read(page / "report.js"))
    licenses = "\n\n".join(
        f"{path.name}:\n{read(path)}" for path in sorted(pathlib.Path(args.licenses).glob("*.txt")))
    licenses = checked(licenses.replace("--", "- -"), "the licences", "-->")

    # 'wasm-unsafe-eval' lets the worker compile the WebAssembly it carries;
    # the worker is made from the page's own text (blob:). connect-src is for
    # ?font=, which the script holds to the page's origin as well.
    csp = "; ".join([
        "default-src 'none'",
        f"script-src {source_hash(script)} {source_hash(report_script)} 'wasm-unsafe-eval'",
        "worker-src blob:",
        f"style-src {source_hash(style)} {source_hash(report_style)}",
        "connect-src 'self'",
        "base-uri 'none'",
        "form-action 'none'",
    ])
    parts = {"CSP": csp, "STYLE": style, "SCRIPT": script, "WORKER": worker,
             "LICENSES": licenses, "VERSION": args.version}
    out = re.sub(r"@([A-Z]+)@", lambda m: parts[m.group(1)], read(web / "page.html"))

    # Written beside the target and renamed, so that a failed build leaves no
    # half page. mkstemp makes its file 0600, which a static host serving as
    # another user refuses: the page gets the mode any new file gets.
    target = pathlib.Path(args.out)
    handle, temporary = tempfile.mkstemp(dir=target.parent, prefix="." + target.name)
    try:
        umask = os.umask(0)
        os.umask(umask)
        os.fchmod(handle, 0o666 & ~umask)
        with os.fdopen(handle, "w", encoding="utf-8") as file:
            file.write(out)
        os.replace(temporary, target)
    except BaseException:
        os.unlink(temporary)
        raise


if __name__ == "__main__":
    main()
