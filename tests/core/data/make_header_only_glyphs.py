"""Writes header-only-glyphs.ttf and its WOFF2, header-only-glyphs.woff2: a
TrueType font whose empty glyphs are stored in three ways, so that the
empty-glyph check can be shown to give one answer for both containers.

U+4E00 maps to a glyph that draws, U+4E01 to a glyph of 0 contours stored as
its 10-byte header alone, U+4E02 to one of 12 bytes (the header and an
instruction length of 0), U+4E03 to one of length 0. WOFF2 stores the first
three by their contour count, whatever their length in the TTF.

Run it with Debian's python3-fonttools and python3-brotli:

    /usr/bin/python3 tests/core/data/make_header_only_glyphs.py
"""
import os
import struct

from fontTools.fontBuilder import FontBuilder
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.ttLib import TTFont
from fontTools.ttLib.tables._g_l_y_f import Glyph

here = os.path.dirname(os.path.abspath(__file__))


def triangle():
    pen = TTGlyphPen(None)
    pen.moveTo((100, 0))
    pen.lineTo((500, 700))
    pen.lineTo((900, 0))
    pen.closePath()
    return pen.glyph()


def with_header_only_glyphs(path, lengths):
    """Rewrites the font at `path`, whose glyphs of `lengths` (glyph id:
    length) are empty, giving each that many bytes: a header of 0 contours,
    then zeros. fontTools writes every glyph of 0 contours as no bytes."""
    data = open(path, "rb").read()
    count = struct.unpack(">H", data[4:6])[0]
    tables = {}
    for i in range(count):
        tag, _, offset, length = struct.unpack(">4sIII", data[12 + 16 * i:28 + 16 * i])
        tables[tag] = data[offset:offset + length]
    head = tables[b"head"]
    long_offsets = struct.unpack(">h", head[50:52])[0] != 0
    width = 4 if long_offsets else 2
    loca = tables[b"loca"]
    entries = len(loca) // width
    offsets = [struct.unpack(">I" if long_offsets else ">H", loca[width * i:width * i + width])[0]
               * (1 if long_offsets else 2) for i in range(entries)]
    glyf = b""
    new_offsets = []
    for g in range(entries - 1):
        new_offsets.append(len(glyf))
        glyph = tables[b"glyf"][offsets[g]:offsets[g + 1]]
        if g in lengths:
            glyph = struct.pack(">hhhhh", 0, 0, 0, 0, 0) + bytes(lengths[g] - 10)
        glyf += glyph
    new_offsets.append(len(glyf))
    tables[b"glyf"] = glyf
    tables[b"loca"] = b"".join(struct.pack(">I", o) if long_offsets else struct.pack(">H", o // 2)
                               for o in new_offsets)
    tags = sorted(tables)
    out = struct.pack(">IHHHH", 0x00010000, len(tags), 0, 0, 0)
    at = 12 + 16 * len(tags)
    body = b""
    for tag in tags:
        out += struct.pack(">4sIII", tag, 0, at + len(body), len(tables[tag]))
        body += tables[tag] + bytes(-len(tables[tag]) % 4)
    open(path, "wb").write(out + body)


def main():
    order = [".notdef", "draw", "ten", "twelve", "nothing"]
    builder = FontBuilder(1000, isTTF=True)
    builder.setupGlyphOrder(order)
    builder.setupCharacterMap({0x4E00: "draw", 0x4E01: "ten", 0x4E02: "twelve", 0x4E03: "nothing"})
    glyphs = {name: triangle() for name in order}
    glyphs["nothing"] = Glyph()
    builder.setupHorizontalMetrics({name: (1000, 0) for name in order})
    builder.setupHorizontalHeader(ascent=880, descent=-120)
    builder.setupNameTable({"familyName": "Header Only Glyphs", "styleName": "Regular"})
    builder.setupOS2()
    builder.setupPost()
    glyphs["ten"] = glyphs["twelve"] = Glyph()
    builder.setupGlyf(glyphs)
    ttf = os.path.join(here, "header-only-glyphs.ttf")
    builder.save(ttf)
    with_header_only_glyphs(ttf, {order.index("ten"): 10, order.index("twelve"): 12})
    font = TTFont(ttf)
    font.flavor = "woff2"
    font.save(os.path.join(here, "header-only-glyphs.woff2"))


main()
