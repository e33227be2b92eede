#!/usr/bin/python3
"""Cuts a real font down to a small seed for the font fuzzer: a sample of its
mapped codes, its 'cmap' subtables in their real formats, and empty glyphs.

    /usr/bin/python3 tests/fuzz/cut_to_cmap.py FONT OUT [STEP]

Keeps every STEP-th mapped code (default 97) and the tables FreeType needs.
"""
import sys

from fontTools import subset
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.ttLib import TTFont

source, target = sys.argv[1], sys.argv[2]
step = int(sys.argv[3]) if len(sys.argv) > 3 else 97

font = TTFont(source, fontNumber=0, lazy=False)
codes = sorted(font.getBestCmap())[::step]

options = subset.Options()
options.layout_features = []
options.hinting = False
options.notdef_outline = False
options.name_IDs = [1, 2]
options.drop_tables += ["DSIG", "GSUB", "GPOS", "GDEF", "BASE", "VORG", "vhea", "vmtx", "gasp"]
subsetter = subset.Subsetter(options)
subsetter.populate(unicodes=codes)
subsetter.subset(font)

keep = {"cmap", "head", "hhea", "maxp", "hmtx", "name", "glyf", "loca", "post", "OS/2"}
for tag in list(font.keys()):
    if tag not in keep and tag != "GlyphOrder":
        del font[tag]
if "glyf" in font:
    empty = TTGlyphPen(None).glyph()
    for name in font.getGlyphOrder():
        font["glyf"][name] = empty
font.save(target)
print(target, len(codes), "codes,", [(t.platformID, t.platEncID, t.format) for t in font["cmap"].tables])
