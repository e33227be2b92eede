// The name a face gives itself, from its 'name' table.
#pragma once

#include <ft2build.h>

#include <string>
#include <vector>
#include FT_FREETYPE_H

namespace korvasto {

// Family and style, e.g. "Noto Sans CJK SC Regular" or "宋体 常规", from the
// Unicode records of the 'name' table (platform 0, or Windows Unicode): the
// typographic family and subfamily where the font has them, else the family
// and subfamily; English where there is an English record, else the first.
// FreeType's ASCII names stand in for a part no Unicode record gives. Empty
// when the font names neither.
std::string face_name_of(FT_Face face);

// Every family name of the face: the typographic family and the family of
// each Unicode record of the 'name' table, in every language, in stored
// order, then FreeType's ASCII family name. May hold a name twice.
std::vector<std::string> family_names_of(FT_Face face);

}  // namespace korvasto
