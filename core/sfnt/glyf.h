// The 'glyf' table of TrueType outlines, in either of its forms: as 'loca'
// and 'glyf' give it, and as a WOFF2 file stores it transformed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/sfnt/sfnt_face.h"

namespace korvasto {

// Glyphs that draw nothing, or why that could not be told.
struct glyph_emptiness {
  // Why it was not told ("its 'head' table is missing or cut short"); empty
  // when it was.
  std::string not_checked;
  std::vector<std::uint32_t> empty;  // ascending glyph ids
};

// The glyphs 1 to `glyph_count` - 1 of the face's TrueType outlines that
// draw nothing: those 'loca' gives a length too short to hold a contour or
// a component (0, or a header of 0 contours alone: under 15 bytes), and
// those it has no entry for; in a WOFF2 file whose 'glyf' is transformed,
// those of 0 contours. So a font and its WOFF2 give the same glyphs. The
// glyphs themselves are not read: a composite is taken to draw, and so is a
// glyph of 0 contours that carries 5 bytes of instructions or more, since
// telling them apart would mean reading every glyph of a large font (3.4
// to 5.6 times a run; docs/counting.md has the figures).
// Only 'head', the entries of 'loca' the glyphs need, and a transformed
// 'glyf' are read. Throws file_error as sfnt_face::part does.
glyph_emptiness empty_truetype_glyphs(const sfnt_face& face, std::uint32_t glyph_count);

}  // namespace korvasto
