// What a window keeps of the font it counted, so that it can say later which
// characters of a row the font lacks without reading the file again: the file
// may have changed or gone since.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "core/count_char.h"

namespace korvasto {

class counted_font {
 public:
  // Counts the codes of `font` against `lists`, remembering the block codes it
  // maps. Throws whatever `font` throws.
  counted_font(const code_source& font, character_lists lists);

  const coverage& counts() const { return counts_; }

  // The characters of set or block `key` the font does not map, as
  // korvasto-cli's --missing gives them.
  std::vector<char_code> missing(std::string_view key) const;

  // How many entries of `key` can count (countable_entries): those missing plus
  // those mapped, unless the font maps code points a block leaves unassigned.
  std::size_t countable(std::string_view key) const;

 private:
  std::vector<bool> mapped_;  // by code point, up to the last block code
  character_lists lists_;
  coverage counts_;
};

}  // namespace korvasto
