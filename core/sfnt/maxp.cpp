#include "core/sfnt/maxp.h"

#include "core/sfnt/big_endian.h"

namespace korvasto {

std::optional<std::uint32_t> maxp_glyph_count(const sfnt_face& face) {
  const auto maxp = face.part("maxp", 0, 6);
  if (!maxp || !holds(*maxp, 4, 2)) return std::nullopt;
  return be16(*maxp, 4);
}

}  // namespace korvasto
