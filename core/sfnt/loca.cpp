#include "core/sfnt/loca.h"

namespace korvasto {

std::optional<loca_table> read_loca(const sfnt_face& face, const head_table& head,
                                    std::uint32_t glyph_count) {
  const unsigned width = head.long_offsets ? 4 : 2;
  auto bytes = face.part("loca", 0, width * (std::uint64_t{glyph_count} + 1));
  if (!bytes) return std::nullopt;
  return loca_table{width, std::move(*bytes)};
}

}  // namespace korvasto
