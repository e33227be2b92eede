"""Writes tiny.woff2, the WOFF2 fixture of the font reader's tests.

A TrueType font of four empty glyphs mapping U+3400, U+4E2D and U+56FD,
named "Tiny WOFF2 Regular", saved as WOFF2 by fontTools (brotli). Run it
with Debian's python3-fonttools and python3-brotli:

    python3 tests/core/data/make_woff2.py
"""
import os

from fontTools.fontBuilder import FontBuilder
from fontTools.pens.ttGlyphPen import TTGlyphPen

codes = {0x3400: "uni3400", 0x4E2D: "uni4E2D", 0x56FD: "uni56FD"}
glyphs = [".notdef"] + list(codes.values())
builder = FontBuilder(1000, isTTF=True)
builder.setupGlyphOrder(glyphs)
builder.setupCharacterMap(codes)
empty = TTGlyphPen(None).glyph()
builder.setupGlyf({name: empty for name in glyphs})
builder.setupHorizontalMetrics({name: (1000, 0) for name in glyphs})
builder.setupHorizontalHeader(ascent=800, descent=-200)
builder.setupNameTable({"familyName": "Tiny WOFF2", "styleName": "Regular"})
builder.setupOS2()
builder.setupPost()
builder.font.flavor = "woff2"
builder.save(os.path.join(os.path.dirname(os.path.abspath(__file__)), "tiny.woff2"))
