// The names a face gives itself, from its 'name' table.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/sfnt/big_endian.h"
#include "core/sfnt/sfnt_face.h"

namespace korvasto {

// Family and style, e.g. "Noto Sans CJK SC Regular" or "宋体 常规", from the
// Unicode records of the 'name' table (platform 0, or Windows Unicode): the
// typographic family and subfamily where the font has them, else the family
// and subfamily; English where there is an English record, else the first.
// For a part no Unicode record gives, a Macintosh record stands in (English
// first, else Roman), its bytes above ASCII shown as '?'. Empty when the font
// names neither; records that do not lie inside the table are passed over.
std::string face_name_of(font_span name_table);

// Every family name of the face: the typographic family and the family of
// each Unicode record of the 'name' table, in every language, in stored
// order, then the Macintosh family name if there is one. May hold a name
// twice.
std::vector<std::string> family_names_of(font_span name_table);

// The first bytes of the face's 'name' table, as far as face_name_of and
// family_names_of read: its header, its records and the texts of those that
// name a family or a style, however long the table is. Nothing when the face
// has none. Throws file_error as sfnt_face::part does.
std::optional<std::vector<std::uint8_t>> read_name(const sfnt_face& face);

}  // namespace korvasto
