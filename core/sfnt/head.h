// The 'head' table: of its 54 bytes, what the other tables need to be read.
#pragma once

#include <optional>

#include "core/sfnt/sfnt_face.h"

namespace korvasto {

struct head_table {
  // indexToLocFormat: 'loca' holds offsets of 4 bytes, not halves of 2.
  bool long_offsets = false;
};

// Nothing when the face has no 'head', or one cut short before the field.
// Throws file_error as sfnt_face::part does.
std::optional<head_table> read_head(const sfnt_face& face);

}  // namespace korvasto
