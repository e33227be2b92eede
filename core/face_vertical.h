// A face's vertical forms: whether it has the tables and features vertical
// text takes ('vert' and 'vrt2' of 'GSUB', 'vhea', 'vmtx'), and of the
// characters it maps that Unicode marks Tu (upright unless transformed) or
// Tr (rotated unless transformed), how many 'vert' gives a glyph of their
// own, as shapers apply 'vert' (not 'vrt2') in vertical text. Nothing
// counted changes with them.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "core/char_code.h"
#include "core/code_bits.h"

namespace korvasto {

class font_char_list;

struct vertical_forms {
  bool vert = false, vrt2 = false, vhea = false, vmtx = false;
  std::string not_read;            // Why 'GSUB' could not be read, else empty.
  std::vector<std::string> notes;  // Lookups of 'vert' not followed.
  // The Tu characters the face maps, and those 'vert' leaves as they are.
  std::size_t upright = 0;
  std::vector<char_code> upright_left;
  // The same for the Tr characters, whose fallback is rotation.
  std::size_t rotated = 0;
  std::vector<char_code> rotated_left;
};

// Reads `face`'s vertical forms; `mapped` holds the codes it maps. Reads
// 'GSUB' and only the lookups 'vert' names under the script hani (else
// DFLT), default language system. A table or lookup that is not sound is
// noted, never thrown, unless the file changed.
vertical_forms read_vertical_forms(const font_char_list& face, const code_bits& mapped);

}  // namespace korvasto
