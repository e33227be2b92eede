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
  // Entry `n`, below entries(), in bytes of 'glyf'.
  std::uint64_t offset(std::size_t n) const {
    const auto* at = bytes.data() + width * n;
    if (width == 4) {
      return std::uint64_t{at[0]} << 24 | std::uint64_t{at[1]} << 16 | std::uint64_t{at[2]} << 8 |
             at[3];
    }
    return 2 * (std::uint64_t{at[0]} << 8 | at[1]);
  }
};

// The entries of glyphs 0 to `glyph_count` (the last ends the glyph before
// it), read alone: fewer when the table is shorter, however long it is.
// Nothing when the face has no 'loca' to read (WOFF2 keeps none when it
// transforms 'glyf'). Throws file_error as sfnt_face::part does.
std::optional<loca_table> read_loca(const sfnt_face& face, const head_table& head,
                                    std::uint32_t glyph_count);

}  // namespace korvasto
