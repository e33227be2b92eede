// What a window keeps of the font it counted, so that it can say later which
// characters of a row the font lacks without reading the file again: the file
// may have changed or gone since.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "core/count_char.h"
#include "core/counted_face.h"

namespace korvasto {

class counted_font {
 public:
  // Counts `font` against `lists`, keeping the codes it maps. Throws
  // whatever reading `font` throws.
  counted_font(const font_char_list& font, character_lists lists);

  const coverage& counts() const { return face_.counts; }

  // The characters of set or block `key` the font does not map, as
  // korvasto-cli's --missing gives them.
  std::vector<char_code> missing(std::string_view key) const;

  // How many entries of `key` can count (countable_entries): those missing plus
  // those mapped, unless the font maps code points a block leaves unassigned.
  std::size_t countable(std::string_view key) const;

 private:
  character_lists lists_;
  // Its runs are lighter than the open font, which holds its whole 'cmap'
  // (or, for WOFF2, the whole unpacked font) and keeps the file open.
  counted_face face_;
};

}  // namespace korvasto
