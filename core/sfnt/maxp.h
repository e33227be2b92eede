// The 'maxp' table: how many glyphs the face has.
#pragma once

#include <cstdint>
#include <optional>

#include "core/sfnt/sfnt_face.h"

namespace korvasto {

// numGlyphs, read alone; nothing when the face has no 'maxp', or one too
// short to give it. Throws file_error as sfnt_face::part does.
std::optional<std::uint32_t> maxp_glyph_count(const sfnt_face& face);

}  // namespace korvasto
