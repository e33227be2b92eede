// The 'OS/2' table: of its first hundred bytes, what the release checks read.
#pragma once

#include <cstdint>
#include <optional>

#include "core/sfnt/big_endian.h"
#include "core/sfnt/sfnt_face.h"

namespace korvasto {

struct os2_table {
  std::uint16_t version = 0;
  // ulCodePageRange1, from version 1 on; 0 (none declared) for version 0 or
  // a table too short for the field.
  std::uint32_t code_page_range1 = 0;
};

// The fields of `bytes`, the table's first bytes.
os2_table os2_of(font_span bytes);

// Nothing when the face has no 'OS/2'. Throws file_error as sfnt_face::part
// does.
std::optional<os2_table> read_os2(const sfnt_face& face);

}  // namespace korvasto
