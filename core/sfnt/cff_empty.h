// The check of empty glyphs for CFF and CFF2 outlines, done once for a file
// whose faces share their 'CFF ' or 'CFF2' table (a collection's members,
// counted by jobs on several threads): the table is read once, each glyph's
// charstring run once, and each face takes the answers for its own glyphs.
#pragma once

#include <cstdint>
#include <vector>

#include "core/sfnt/glyf.h"
#include "core/sfnt/sfnt_face.h"

namespace korvasto {

// Which of `glyphs` (ascending, the glyphs the face's characters map to)
// draw nothing in the face's 'CFF2' table (`cff2`) or 'CFF ' one: a glyph
// whose charstring draws no line or curve, or that has none. Not checked,
// and said why, when the table cannot be read as CFF, or when the glyphs'
// charstrings take far more work than their bytes hold; that depends on
// the face's glyphs alone, not on which face of the file came first. Throws
// file_error as sfnt_face::table does, every face that asks for a table
// that failed so.
glyph_emptiness empty_cff_glyphs(const sfnt_face& face, bool cff2,
                                 const std::vector<std::uint32_t>& glyphs);

}  // namespace korvasto
