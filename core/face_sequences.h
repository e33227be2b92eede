// A face's variation sequences ('cmap' format 14) row by row: of each row's
// covered characters, how many have sequences and how many sequences they
// have. Nothing counted changes with them.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "core/char_code.h"
#include "core/code_bits.h"
#include "core/count_char.h"
#include "core/sequence_row.h"
#include "core/sfnt/cmap_sequences.h"

namespace korvasto {

class font_char_list;

struct face_sequences {
  bool present = false;  // The face's 'cmap' holds a subtable of format 14.
  std::string not_read;  // Why it is not sound, else empty.
  // Of the characters the face maps: their sequences, and how many
  // characters have any.
  std::size_t total = 0;
  std::size_t bases = 0;
  coverage chars;      // Row by row: covered characters with sequences.
  coverage sequences;  // Row by row: their sequences.
  // Which standardized sequences of the compatibility ideographs it
  // supports: as a shaper finds them, a non-default one by its glyph, a
  // default one when the face maps its base.
  compat_support compat;
};

// True when `face` has a subtable of variation sequences, which the counts
// need the face's codes for.
bool has_sequences(const font_char_list& face);

// The sequences of `face` whose base lies in `mapped` (the face's codes),
// counted as count_char counts a face's codes.
face_sequences count_face_sequences(const font_char_list& face, const code_bits& mapped,
                                    const character_lists& lists);

// The same sequences one by one, ascending by base, then by selector.
// Throws file_error naming the face when its subtable is not sound.
std::vector<variation_sequence> covered_sequences(const font_char_list& face,
                                                  const std::vector<code_run>& covered);

}  // namespace korvasto
