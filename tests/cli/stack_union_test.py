#!/usr/bin/python3
"""korvasto-cli --stack of a family split over two files, against fontTools.

Usage: stack_union_test.py KORVASTO_CLI LISTS_DIR FONT_A FONT_B

The stack of A then B must count, block by block, the union of the codes the
two map (read with fontTools: every subtable but variation sequences and the
legacy multi-byte ones, glyph 0 left out), and each member must give first
what it maps and no member before it does. Exits 77 (skipped) when a font is
missing (Debian: fonts-hanazono).
"""
import json
import os
import subprocess
import sys

from fontTools.ttLib import TTFont

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools"))
import catalogue  # noqa: E402

BLOCKS = [(row.key, row.range.first, row.range.last) for row in catalogue.read().blocks]


def legacy(table):
    return ((table.platformID == 3 and 2 <= table.platEncID <= 6) or
            (table.platformID == 1 and table.platEncID in (1, 2, 3, 25)))


def codes_of(path):
    font = TTFont(path, lazy=True)
    codes = set()
    for table in font["cmap"].tables:
        if table.format == 14 or legacy(table):
            continue
        codes |= {c for c, g in table.cmap.items() if font.getGlyphID(g) != 0}
    return codes


def by_block(codes):
    return {key: sum(1 for c in codes if first <= c <= last) for key, first, last in BLOCKS}


def differ(failures, what, counted, expected):
    """Adds to `failures` the blocks where `counted` is not `expected`."""
    wrong = {key: (counted[key], count) for key, count in expected.items() if counted[key] != count}
    if wrong:
        failures.append((what, wrong))


def main(cli, lists, *fonts):
    missing = [font for font in fonts if not os.path.exists(font)]
    if missing:
        print("skipped: missing " + ", ".join(missing) + " (Debian: fonts-hanazono)")
        return 77
    out = subprocess.run([cli, "--lists", lists, "--json", "--stack", *fonts],
                         check=True, capture_output=True, text=True).stdout
    stack = json.loads(out)
    failures = []
    seen = set()
    for font, member in zip(fonts, stack["members"], strict=True):
        codes = codes_of(font)
        first = codes - seen
        seen |= codes
        differ(failures, font, member["first"], by_block(first))
    union = by_block(seen)
    differ(failures, "stack", {row["key"]: row["count"] for row in stack["blocks"]}, union)
    if failures:
        print("korvasto-cli --stack, then fontTools, where they differ:", failures)
        return 1
    print("stack of", len(fonts), "faces:", sum(union.values()), "block characters, as fontTools")
    return 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:]))
