// The 'loca' table: where each glyph of 'glyf' lies.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "core/sfnt/head.h"
#include "core/sfnt/sfnt_face.h"

namespace korvasto {

// The offsets as stored, `width` bytes each (2: halves of the offset).
struct loca_table {
  unsigned width = 2;
  std::vector<std::uint8_t> bytes;

  std::size_t entries() const { return bytes.size() / width; }
};

// The entries of glyphs 0 to `glyph_count` (the last ends the glyph before
// it), read alone: fewer when the table is shorter, however long it is.
// Nothing when the face has no 'loca' to read (WOFF2 keeps none when it
// transforms 'glyf'). Throws file_error as sfnt_face::part does.
std::optional<loca_table> read_loca(const sfnt_face& face, const head_table& head,
                                    std::uint32_t glyph_count);

}  // namespace korvasto
