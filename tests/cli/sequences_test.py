#!/usr/bin/python3
"""korvasto-cli's variation sequences ('cmap' format 14) against fontTools.

Usage: sequences_test.py KORVASTO_CLI LISTS_DIR WORK_DIR [REAL_FONT...]

A font built here with fontTools holds default and non-default sequences,
and one of a character it does not map; --sequences
and --json must give what fontTools reads, the sequences of unmapped
characters and missing glyphs left out. Each real font given that exists
(face by face) must give, block by block, the sequences fontTools reads.
"""
import json
import os
import subprocess
import sys

from fixture_font import build_font  # beside this script
from fontTools.ttLib import TTCollection, TTFont

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools"))
import catalogue  # noqa: E402

BLOCKS = [(row.key, row.range.first, row.range.last) for row in catalogue.read().blocks]


def fixture(path):
    glyphs = [".notdef", "one", "tree", "ideo", "ideo.jp", "ideo.alt", "comma"]
    cmap = {0x4E00: "one", 0x6728: "tree", 0x8FBB: "ideo", 0x3001: "comma"}
    uvs = [
        (0x8FBB, 0xE0100, None),        # default
        (0x8FBB, 0xE0101, "ideo.jp"),
        (0x8FBB, 0xFE00, "ideo.alt"),
        (0x6728, 0xE0100, None),
        (0x3001, 0xFE00, "comma"),
        (0x4E8C, 0xE0100, "ideo"),      # U+4E8C is not mapped
    ]
    build_font(path, "Sequences", glyphs, cmap, uvs=uvs)


def run(cli, *args):
    return subprocess.run([cli, *args], check=True, capture_output=True, text=True).stdout


def sequences_of(font):
    """(base, selector) -> glyph id or None, of the bases the font maps."""
    mapped = font["cmap"].getBestCmap()
    found = {}
    for table in font["cmap"].tables:
        if table.format != 14:
            continue
        for selector, pairs in table.uvsDict.items():
            for base, glyph in pairs:
                if base in mapped:
                    found[(base, selector)] = None if glyph is None else font.getGlyphID(glyph)
    return found


def by_block(found):
    return {key: sum(1 for base, _ in found if first <= base <= last)
            for key, first, last in BLOCKS}


def check_json(cli, lists, path, index, font, failures):
    expected = by_block(sequences_of(font))
    report = json.loads(run(cli, "--lists", lists, "--json", "--index", str(index), path))
    counted = {block["key"]: block.get("sequences", 0) for block in report["blocks"]}
    wrong = {k: (counted[k], n) for k, n in expected.items() if counted[k] != n}
    if wrong:
        failures.append((path, index, wrong))


def main(cli, lists, work, *real_fonts):
    failures = []
    path = os.path.join(work, "sequences.ttf")
    fixture(path)
    font = TTFont(path)
    lines = run(cli, "--lists", lists, "--sequences", "basic", path).splitlines()
    want = [f"U+{b:04X} {chr(b)} U+{s:04X} {'default' if g is None else g}"
            for (b, s), g in sorted(sequences_of(font).items()) if 0x4E00 <= b <= 0x9FFF]
    if lines != want:
        failures.append(("--sequences basic", lines, want))
    if "U+4E8C" in "\n".join(lines):
        failures.append(("a sequence of an unmapped character was listed", lines))
    report = json.loads(run(cli, "--lists", lists, "--json", path))
    basic = next(b for b in report["blocks"] if b["key"] == "basic")
    if (basic["sequence_chars"], basic["sequences"]) != (2, 4):
        failures.append(("basic in --json", basic))
    check_json(cli, lists, path, 0, font, failures)
    for real in real_fonts:
        if not os.path.exists(real):
            continue
        faces = (list(TTCollection(real, lazy=True).fonts) if real.endswith((".ttc", ".otc"))
                 else [TTFont(real, lazy=True)])
        for index, face in enumerate(faces[:4]):
            check_json(cli, lists, real, index, face, failures)
    for failure in failures:
        print("FAIL", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:]))
