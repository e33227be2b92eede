// One face of a font file as a font file of its own: a browser, given a
// collection, draws only its first face, and a page that shows each face's
// glyphs hands it each face by itself.
#pragma once

#include <cstdint>
#include <vector>

namespace korvasto {

class sfnt_file;

// The most bytes a face's font may take: the largest real CJK faces are a
// few tens of megabytes, and a WOFF file may unpack to far more than it holds.
inline constexpr std::uint64_t face_font_limit = std::uint64_t{256} << 20;

// Face `face` of `file` as a plain TrueType/OpenType font: its table
// directory, then each of its tables (the first of a tag, sound and not
// empty), copied whole (those it shares with other faces too) and aligned to
// four bytes, the directory sorted by tag, the checksums and 'head's
// adjustment made anew. Throws file_error naming the face when a table
// cannot be read, when WOFF2 transformed one (its stored bytes are no
// table), or when the font would be larger than face_font_limit.
std::vector<std::uint8_t> face_font(const sfnt_file& file, long face);

}  // namespace korvasto
