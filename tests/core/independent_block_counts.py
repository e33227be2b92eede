#!/usr/bin/python3
"""Block counts of a font taken with fontTools, as a check on the C++ reader.

Usage: independent_block_counts.py FONT [FACE_INDEX]

Counts each distinct code once, from every 'cmap' subtable except variation
sequences and legacy multi-byte CJK encodings, leaving out codes mapped to
glyph 0. Prints the counts of every block row in row order: the twelve of the
catalogue, then the later ones.
"""
import os
import sys

from fontTools.ttLib import TTFont

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools"))
import catalogue  # noqa: E402

BLOCKS = [(row.range.first, row.range.last) for row in catalogue.read().blocks]


def legacy(table):
    return ((table.platformID == 3 and 2 <= table.platEncID <= 6) or
            (table.platformID == 1 and table.platEncID in (1, 2, 3, 25)))


def main(path, index=0):
    font = TTFont(path, fontNumber=index, lazy=True)
    codes = set()
    for table in font["cmap"].tables:
        if table.format == 14 or legacy(table):
            continue
        codes |= {c for c, g in table.cmap.items() if font.getGlyphID(g) != 0}
    print(" ".join(str(sum(1 for c in codes if lo <= c <= hi)) for lo, hi in BLOCKS))


if __name__ == "__main__":
    main(sys.argv[1], int(sys.argv[2]) if len(sys.argv) > 2 else 0)
