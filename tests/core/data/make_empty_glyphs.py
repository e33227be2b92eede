"""Writes the fixtures of the empty-glyph check: one font of each outline
kind in which some Han characters map to glyphs that draw nothing.

    empty-glyphs.ttf     TrueType; also saved as empty-glyphs.woff2, whose
                         'glyf' WOFF2 stores transformed
    empty-glyphs.otf     CFF, its charstrings calling local and global
                         subroutines
    empty-glyphs-cff2.otf  CFF2
    costly-charstrings.otf  CFF whose 120 glyphs, mapped from U+4E00 on, each
                         make some 260,000 subroutine calls: more work than
                         the check takes on for charstrings of their size,
                         so it is not checked

Every font maps U+4E00 and U+4E09 to glyphs that draw, U+4E01 and U+4E03 to
empty ones, U+3000 IDEOGRAPHIC SPACE to an empty one (white space: never
counted as empty) and U+4E07 to glyph 0 (not covered). The CFF fonts add
U+4E0A (a move and nothing drawn), U+4E0B (hints, a hint mask whose byte reads
as a line operator if not skipped, nothing drawn), U+4E0D (hints, a mask and
a line: drawn), and the CFF font U+4E0E (a line in a local subroutine),
U+4E10 (a global subroutine that only moves) and U+4E11 (subroutines nested
12 deep that only move: deeper than the 10 that are followed, so taken as
drawing).

Run it with Debian's python3-fonttools and python3-brotli:

    /usr/bin/python3 tests/core/data/make_empty_glyphs.py
"""
import os

from fontTools.cffLib import SubrsIndex
from fontTools.fontBuilder import FontBuilder
from fontTools.misc.psCharStrings import T2CharString
from fontTools.pens.ttGlyphPen import TTGlyphPen

here = os.path.dirname(os.path.abspath(__file__))

common = {
    0x4E00: "draw",
    0x4E09: "draw2",
    0x4E01: "blank",
    0x4E03: "blank2",
    0x3000: "ideographic_space",
    0x4E07: ".notdef",
}
cff_only = {
    0x4E0A: "move_only",
    0x4E0B: "hinted_blank",
    0x4E0D: "hinted_line",
}
cff1_only = {
    0x4E0E: "local_subr_line",
    0x4E10: "global_subr_move",
    0x4E11: "deep_subrs",
}


def finish(builder, codes, glyphs, name):
    builder.setupCharacterMap(codes)
    builder.setupHorizontalMetrics({g: (1000, 0) for g in glyphs})
    builder.setupHorizontalHeader(ascent=880, descent=-120)
    builder.setupNameTable({"familyName": "Empty Glyphs " + name, "styleName": "Regular"})
    builder.setupOS2()
    builder.setupPost()


def glyph_order(codes):
    order = [".notdef"]
    for glyph in codes.values():
        if glyph not in order:
            order.append(glyph)
    return order


def truetype():
    codes = dict(common)
    glyphs = glyph_order(codes)
    builder = FontBuilder(1000, isTTF=True)
    builder.setupGlyphOrder(glyphs)

    def square():
        pen = TTGlyphPen(None)
        pen.moveTo((100, 0))
        pen.lineTo((900, 0))
        pen.lineTo((900, 800))
        pen.closePath()
        return pen.glyph()

    empty = TTGlyphPen(None).glyph()
    drawn = {".notdef", "draw", "draw2"}
    builder.setupGlyf({g: square() if g in drawn else empty for g in glyphs})
    finish(builder, codes, glyphs, "TrueType")
    builder.save(os.path.join(here, "empty-glyphs.ttf"))
    builder.font.flavor = "woff2"
    builder.save(os.path.join(here, "empty-glyphs.woff2"))


line = [100, 0, "rmoveto", 800, 0, "rlineto", 0, 800, "rlineto"]
# Two stems, then a mask of one byte: 0x05, rlineto if it were read as an
# operator.
hints = [0, 50, "hstemhm", 0, 50, "vstemhm", "hintmask", bytes([0x05])]


def cff():
    codes = {**common, **cff_only, **cff1_only}
    glyphs = glyph_order(codes)
    builder = FontBuilder(1000, isTTF=False)
    builder.setupGlyphOrder(glyphs)
    local = SubrsIndex()
    local.append(T2CharString(program=line + ["return"]))
    # Subroutines 1 to 12 each call the next, and the last only moves: 12
    # calls deep, past the 10 the format allows.
    for n in range(1, 12):
        local.append(T2CharString(program=[n + 1 - 107, "callsubr", "return"]))
    local.append(T2CharString(program=[10, 10, "rmoveto", "return"]))
    programs = {
        ".notdef": line + ["endchar"],
        "draw": line + ["endchar"],
        "draw2": line + ["endchar"],
        "blank": ["endchar"],
        "blank2": [1000, "endchar"],  # a width, nothing drawn
        "ideographic_space": ["endchar"],
        "move_only": [10, 10, "rmoveto", "endchar"],
        "hinted_blank": hints + ["endchar"],
        "hinted_line": hints + line + ["endchar"],
        "local_subr_line": [-107, "callsubr", "endchar"],
        "global_subr_move": [-107, "callgsubr", "endchar"],
        "deep_subrs": [1 - 107, "callsubr", "endchar"],
    }
    charstrings = {g: T2CharString(program=programs[g]) for g in glyphs}
    builder.setupCFF("EmptyGlyphsCFF-Regular", {"FullName": "Empty Glyphs CFF"}, charstrings,
                     {"Subrs": local})
    cff_set = builder.font["CFF "].cff
    cff_set.GlobalSubrs.append(T2CharString(program=[10, 10, "rmoveto", "return"]))
    for subr in local:
        subr.private = cff_set.topDictIndex[0].Private
        subr.globalSubrs = cff_set.GlobalSubrs
    finish(builder, codes, glyphs, "CFF")
    builder.save(os.path.join(here, "empty-glyphs.otf"))


def cff2():
    codes = {**common, **cff_only}
    glyphs = glyph_order(codes)
    builder = FontBuilder(1000, isTTF=False)
    builder.setupGlyphOrder(glyphs)
    programs = {
        ".notdef": line,
        "draw": line,
        "draw2": line,
        "blank": [],
        "blank2": [],
        "ideographic_space": [],
        "move_only": [10, 10, "rmoveto"],
        "hinted_blank": hints,
        "hinted_line": hints + line,
    }
    builder.setupCFF2({g: T2CharString(program=programs[g]) for g in glyphs})
    finish(builder, codes, glyphs, "CFF2")
    builder.save(os.path.join(here, "empty-glyphs-cff2.otf"))


def costly():
    glyphs = [".notdef"] + ["g%d" % i for i in range(120)]
    builder = FontBuilder(1000, isTTF=False)
    builder.setupGlyphOrder(glyphs)
    local = SubrsIndex()
    for n in range(9):  # each calls the next four times, 4 ** 9 calls in all
        local.append(T2CharString(program=[n + 1 - 107, "callsubr"] * 4 + ["return"]))
    local.append(T2CharString(program=["return"]))
    charstrings = {g: T2CharString(program=[-107, "callsubr", "endchar"]) for g in glyphs}
    builder.setupCFF("Costly-Regular", {"FullName": "Costly"}, charstrings, {"Subrs": local})
    cff_set = builder.font["CFF "].cff
    for subr in local:
        subr.private = cff_set.topDictIndex[0].Private
        subr.globalSubrs = cff_set.GlobalSubrs
    finish(builder, {0x4E00 + i: "g%d" % i for i in range(120)}, glyphs, "Costly")
    builder.font.recalcBBoxes = False
    builder.save(os.path.join(here, "costly-charstrings.otf"))


if __name__ == "__main__":
    truetype()
    cff()
    cff2()
    costly()
