// A face's variation sequences ('cmap' format 14) row by row: of each row's
// covered characters, how many have sequences and how many sequences they
// have. Nothing counted changes with them.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "core/char_code.h"
#include "core/count_char.h"
#include "core/sfnt/cmap_sequences.h"

namespace korvasto {

class font_char_list;

struct face_sequences {
  bool present = false;  // The face's 'cmap' holds a subtable of format 14.
  std::string not_read;  // Why it was not read, else empty.
  // The sequences of the characters the face maps, ascending by base.
  std::vector<variation_sequence> list;
  coverage chars;      // Row by row: covered characters with sequences.
  coverage sequences;  // Row by row: their sequences.
};

// True when `face` has a subtable of variation sequences, which
// read_face_sequences needs the face's codes for.
bool has_sequences(const font_char_list& face);

// The sequences of `face` whose base lies in `covered` (the face's codes as
// ascending, disjoint runs), counted as count_char counts a face's codes.
face_sequences read_face_sequences(const font_char_list& face, const std::vector<code_run>& covered,
                                   const character_lists& lists);

}  // namespace korvasto
