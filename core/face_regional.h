// A face's regional forms: the characters that take another glyph than
// their default through the 'locl' feature of 'GSUB' under a language
// system (ZHS, ZHT, ZHH, ZHTM, JAN, KOR and the like). Nothing counted
// changes with them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/char_code.h"

namespace korvasto {

class font_char_list;

struct regional_glyph {
  char_code code = 0;
  std::uint32_t default_glyph = 0;
  std::uint32_t regional = 0;
};

// The characters of `face` whose glyph 'locl' changes under the language
// system `tag` (ZHTM falling back to ZHH, as a shaper does), ascending; the
// notes of what was not followed go to `notes`. Throws file_error naming the
// face when it has no 'GSUB' to read, or none that is sound.
std::vector<regional_glyph> regional_glyphs(const font_char_list& face, std::string_view tag,
                                            std::vector<std::string>& notes);

}  // namespace korvasto
