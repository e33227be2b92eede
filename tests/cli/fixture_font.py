"""Small TrueType fonts built with fontTools for the tests that compare
korvasto-cli with fontTools and HarfBuzz: every glyph one triangle."""
from fontTools.feaLib.builder import addOpenTypeFeaturesFromString
from fontTools.fontBuilder import FontBuilder
from fontTools.pens.ttGlyphPen import TTGlyphPen


def build_font(path, family, glyphs, cmap, uvs=None, features=None):
    """Writes to `path` a font of `glyphs` (names, ".notdef" first) mapping
    `cmap` (code -> glyph name), with the variation sequences `uvs` ((base,
    selector, glyph name or None for a default one)) and the feature file
    text `features`, when given."""
    builder = FontBuilder(1000, isTTF=True)
    builder.setupGlyphOrder(glyphs)
    builder.setupCharacterMap(cmap, uvs=uvs)
    pen = TTGlyphPen(None)
    pen.moveTo((0, 0))
    pen.lineTo((0, 100))
    pen.lineTo((100, 0))
    pen.closePath()
    builder.setupGlyf({name: pen.glyph() for name in glyphs})
    builder.setupHorizontalMetrics({name: (1000, 0) for name in glyphs})
    builder.setupHorizontalHeader(ascent=880, descent=-120)
    builder.setupNameTable({"familyName": family, "styleName": "Regular"})
    builder.setupOS2()
    builder.setupPost()
    if features:
        addOpenTypeFeaturesFromString(builder.font, features)
    builder.save(path)
