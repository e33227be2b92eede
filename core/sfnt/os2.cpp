#include "core/sfnt/os2.h"

namespace korvasto {

os2_table os2_of(font_span bytes) {
  os2_table out;
  out.version = static_cast<std::uint16_t>(be16(bytes, 0));
  // ulCodePageRange1 lies at byte 78 from version 1 on.
  if (out.version >= 1 && holds(bytes, 78, 4)) out.code_page_range1 = be32(bytes, 78);
  return out;
}

std::optional<os2_table> read_os2(const sfnt_face& face) {
  // Version 5, the latest, is 100 bytes long.
  const auto bytes = face.part("OS/2", 0, 100);
  if (!bytes) return std::nullopt;
  return os2_of(*bytes);
}

}  // namespace korvasto
