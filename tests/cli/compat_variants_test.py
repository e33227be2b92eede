#!/usr/bin/python3
"""The compat-variants row against StandardizedVariants.txt and fontTools.

Usage: compat_variants_test.py KORVASTO_CLI LISTS_DIR WORK_DIR [REAL_FONT...]

The row's sequences are the 1,002 lines of Debian's StandardizedVariants.txt
whose description names a CJK compatibility ideograph, and
core/compat_variants.h must be what tools/make_compat_variants.py makes of
that file now. A font built here with fontTools supports some of them (a
default sequence counts only where the font maps its base, as a shaper finds
it; a non-default one by its glyph); the text, --json, --csv, --rank and
--require must count them, and --missing compat-variants list exactly the
others. Each real font given that exists (face by face) must count what
fontTools reads.
"""
import csv
import io
import json
import os
import re
import subprocess
import sys
import tempfile

from fixture_font import build_font  # beside this script
from fontTools.ttLib import TTCollection, TTFont

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
SOURCE = "/usr/share/unicode/StandardizedVariants.txt"


def standardized():
    """The (base, selector) pairs of the compatibility ideographs, ascending."""
    pairs = []
    with open(SOURCE, encoding="utf-8") as f:
        for line in f:
            fields = line.split("#")[0].split(";")
            if len(fields) > 1 and fields[1].strip().startswith("CJK COMPATIBILITY IDEOGRAPH-"):
                base, selector = (int(x, 16) for x in fields[0].split())
                pairs.append((base, selector))
    return sorted(pairs)


def fixture(path):
    glyphs = [".notdef", "a", "b", "b.alt", "c.alt", "one", "one.alt"]
    cmap = {0x349E: "a", 0x34B9: "b", 0x4E00: "one"}
    uvs = [
        (0x349E, 0xFE00, None),       # default, base mapped: supported
        (0x34B9, 0xFE00, "b.alt"),    # non-default: supported
        (0x3515, 0xFE00, "c.alt"),    # non-default, base unmapped: supported
        (0x34BB, 0xFE00, None),       # default, base unmapped: not supported
        (0x349E, 0xE0100, None),      # not a standardized sequence
        (0x4E00, 0xFE00, "one.alt"),  # nor this
    ]
    build_font(path, "Compat", glyphs, cmap, uvs=uvs)
    return {(0x349E, 0xFE00), (0x34B9, 0xFE00), (0x3515, 0xFE00)}


def run(cli, *args, check=True):
    done = subprocess.run([cli, *args], capture_output=True, text=True)
    if check and done.returncode != 0:
        raise RuntimeError(f"{args}: {done.returncode} {done.stderr}")
    return done


def supported_by(font, pairs):
    """What fontTools reads: the pairs a shaper finds in the font."""
    mapped = font["cmap"].getBestCmap() or {}
    found = set()
    for table in font["cmap"].tables:
        if table.format == 14:
            for selector, entries in table.uvsDict.items():
                for base, glyph in entries:
                    if (base, selector) in pairs and (glyph is not None or base in mapped):
                        found.add((base, selector))
    return found


def json_count(cli, lists, path, index=0):
    report = json.loads(run(cli, "--lists", lists, "--json", "--index", str(index), path).stdout)
    rows = {row["key"]: row for row in report["sequence_rows"]}
    return rows["compat-variants"]["count"], rows["compat-variants"]["size"]


def main(cli, lists, work, *real_fonts):
    failures = []
    pairs = standardized()
    if len(pairs) != 1002:
        failures.append(("StandardizedVariants.txt's compatibility sequences", len(pairs)))
    with tempfile.TemporaryDirectory() as tmp:
        made = os.path.join(tmp, "compat_variants.h")
        subprocess.run([sys.executable, os.path.join(ROOT, "tools", "make_compat_variants.py"),
                        SOURCE, made], check=True)
        with open(made, encoding="utf-8") as a, \
                open(os.path.join(ROOT, "core", "compat_variants.h"), encoding="utf-8") as b:
            if a.read() != b.read():
                failures.append("core/compat_variants.h is not what the generator makes now")

    path = os.path.join(work, "compat_variants.ttf")
    want = fixture(path)
    if supported_by(TTFont(path), set(pairs)) != want:
        failures.append(("fontTools reads the fixture otherwise", supported_by(TTFont(path), set(pairs))))
    if json_count(cli, lists, path) != (3, 1002):
        failures.append(("--json", json_count(cli, lists, path)))
    text = run(cli, "--lists", lists, path).stdout
    if not re.search(r"^CJK compatibility variation sequences +3 /  1002 ", text, re.M):
        failures.append(("text", text))
    table = list(csv.DictReader(io.StringIO(run(cli, "--lists", lists, "--csv", path).stdout)))
    if table[0].get("compat-variants") != "3":
        failures.append(("--csv", table[0].get("compat-variants")))
    listed = run(cli, "--lists", lists, "--missing", "compat-variants", path).stdout.splitlines()
    expected = [f"U+{b:04X} U+{s:04X}" for b, s in pairs if (b, s) not in want]
    if listed != expected:
        failures.append(("--missing", len(listed), len(expected), listed[:3]))
    summary = run(cli, "--lists", lists, "--markdown", "--require", "compat-variants=3",
                  path).stdout
    if "|CJK compatibility variation sequences|3 / 1002|0.2%|≥ 3|" not in summary:
        failures.append(("--markdown", summary))
    rank = run(cli, "--lists", lists, "--rank", "compat-variants", path).stdout
    if "3/1002" not in rank or " 999 missing" not in rank:
        failures.append(("--rank", rank))
    for want_arg, code in (("compat-variants=3", 0), ("compat-variants=4", 3),
                           ("compat-variants", 3)):
        done = run(cli, "--lists", lists, "--require", want_arg, path, check=False)
        if done.returncode != code:
            failures.append(("--require", want_arg, done.returncode, done.stderr))
    for args in (["--empty", "compat-variants"], ["--sequences", "compat-variants"],
                 ["--stack", "--missing", "compat-variants", path]):
        done = run(cli, "--lists", lists, *args, path, check=False)
        if done.returncode != 2 or "compat-variants" not in done.stderr:
            failures.append(("a usage error", args, done.returncode, done.stderr))

    for real in real_fonts:
        if not os.path.exists(real):
            continue
        faces = (list(TTCollection(real, lazy=True).fonts) if real.endswith((".ttc", ".otc"))
                 else [TTFont(real, lazy=True)])
        for index, face in enumerate(faces[:4]):
            got = json_count(cli, lists, real, index)[0]
            oracle = len(supported_by(face, set(pairs)))
            if got != oracle:
                failures.append((real, index, got, oracle))
    for failure in failures:
        print("FAIL", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:]))
