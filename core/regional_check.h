// A collection whose faces are regions (a pan-CJK family cut into a face for
// each of Japan, Korea, mainland China, Taiwan and Hong Kong): the glyph a
// face gives a character under a region's language system should be the
// glyph the face of that region gives it by default.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/char_code.h"

namespace korvasto {

class font_char_list;

// The region a family name names by its last word: "JP", "KR", "SC", "TC",
// "HK" (one family's names) or "K", "SC", "TC", "HC" and no suffix for
// Japanese (another's, whose names start "Source Han"); the region's
// language system ("JAN ", "KOR ", "ZHS ", "ZHT ", "ZHH "); and the family
// with the region's word taken off, which says with the style which faces
// share a glyph set. `region` empty when the name names none.
struct face_region {
  std::string region;  // "JP", "KR", "SC", "TC" or "HK", whatever the naming.
  std::string language_system;
  std::string family_base;
};
face_region region_of_family(std::string_view family);

struct regional_difference {
  char_code code = 0;
  std::uint32_t regional = 0;  // The face's glyph under the region's language system.
  // The region's face's default glyph; 0 where that face does not map it.
  std::uint32_t region_default = 0;
};

struct regional_pair {
  std::string region;
  long face = 0;                                 // The region's face.
  std::vector<regional_difference> differences;  // Ascending by code.
};

struct regional_face {
  long index = 0;
  std::string name;                  // As face_name gives it.
  std::string region;                // Empty: the face names no region, and is not checked.
  std::vector<regional_pair> pairs;  // Each other region of its glyph set.
  std::vector<std::string> notes;    // What 'locl' did not follow.
};

// For each of `faces` (the faces of one collection, in order), its region
// and, for every other region with a face of the same glyph set (family
// without the region's word, and style), the characters the face maps whose
// glyph under that region's language system is not the region's face's
// default glyph. The glyph ids of the faces are compared as they are: the
// faces of a glyph set share their glyphs. Throws file_error naming a face
// whose 'GSUB' is not sound.
std::vector<regional_face> check_regions(const std::vector<font_char_list>& faces);

}  // namespace korvasto
