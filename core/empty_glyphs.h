// Characters that a font maps to a glyph that draws nothing: counted as
// covered, as every mapped character is, yet shown as a blank. Only the
// glyphs' offset tables (or, for CFF, the charstrings as far as their first
// line or curve) are read; no outline is decoded.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/char_code.h"
#include "core/count_char.h"
#include "core/get_char.h"

namespace korvasto {

struct empty_chars {
  // Why emptiness was not checked ("the font has colour glyphs"); empty
  // when it was.
  std::string not_checked;
  // The block codes mapped to an empty glyph, ascending.
  std::vector<char_code> codes;
};

// True for the characters Unicode gives the property White_Space (U+0020,
// U+3000 IDEOGRAPHIC SPACE and the like): they draw nothing by nature.
bool is_white_space(char_code code);
// True for those it gives Default_Ignorable_Code_Point (U+FFA0 HALFWIDTH
// HANGUL FILLER, the variation selectors, U+200B ZERO WIDTH SPACE and the
// like), which draw nothing by nature too.
bool is_ignorable(char_code code);

// The characters of `font` whose glyph is empty: with TrueType outlines, its
// 'loca' entry is too short to hold a contour (in a WOFF2 file, its
// transformed 'glyf' gives it no contours: empty_truetype_glyphs in
// core/sfnt/glyf.h); with CFF or CFF2, its charstring draws no line or curve; and
// in either, the font has no outline for the glyph at all. The glyph of a
// character is the one the Unicode subtable of the fullest format maps it to
// (glyph_subtable in core/sfnt/cmap.h). White-space and default
// ignorable characters are never empty. Not checked, and said why, for a font without outlines
// (bitmaps only) or with colour glyphs, whose outlines may be blank by
// design. Throws file_error as reading the font's tables does. With CFF or
// CFF2 outlines only the charstrings of the glyphs that characters map to
// are run, and a table that several faces of the file share is read and
// run once for all of them (empty_cff_glyphs in core/sfnt/cff_empty.h).
empty_chars find_empty_chars(const font_char_list& font);

}  // namespace korvasto
