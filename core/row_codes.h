// The codes of one row: a set or a block, of the catalogue or later, or the
// user's own characters (own_chars_key). What a row counts, its entries,
// what a face lacks of it and which of its codes draw nothing are all worked
// out here, so that the counts, --missing, --diff, the report and the
// windows cannot disagree about a row.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "core/char_code.h"
#include "core/code_bits.h"
#include "core/count_char.h"
#include "core/own_chars.h"

namespace korvasto {

// True for the key of a set or block row.
bool is_coverage_key(std::string_view key);

// The number of entries of `key` that can count: for a set with a list, the
// distinct one-character entries of its list that lie in a block; for a set
// derived as a union, the distinct code points it holds; for "gb18030", the
// code points Unicode 13.0 assigns in "basic" and "ext-a"; for a block, those
// it assigns in the block (13.0 for the catalogue's). A font's count plus its missing
// characters make up exactly this, unless the font maps code points a block
// leaves unassigned, which count but are never missing.
// Throws std::invalid_argument for an unknown key.
std::size_t countable_entries(std::string_view key, const character_lists& cjk_dict);

// The same for every set and block row, in the order of `coverage`.
struct catalogue_entries {
  count_table<set_row_total> sets;
  count_table<block_row_total> blocks;
};
catalogue_entries countable_entries(const character_lists& cjk_dict);

class row_codes {
 public:
  // The row of `key`, with its list from `lists`, or of `own` for
  // own_chars_key. Throws std::invalid_argument for an unknown key, and
  // for own_chars_key without `own`.
  row_codes(std::string_view key, const character_lists& lists, const own_chars* own = nullptr);

  // Whether the row counts `code` as count_char counts it: a set with a list
  // the codes of its list (or its parts), a block or a set of blocks every
  // code point of their ranges, the own row its characters.
  bool counts(char_code code) const;

  // The entries that can count (countable_entries), as ascending, disjoint
  // runs: a block's code points Unicode assigns, a list's characters, the
  // own characters.
  std::vector<code_run> entries() const;

  // The entries `font` does not map, ascending: what --missing lists.
  std::vector<char_code> missing(const code_source& font) const;

  // The codes of `codes` the row counts, in their order.
  std::vector<char_code> among(const std::vector<char_code>& codes) const;

  // How many codes of `runs` the row counts.
  std::size_t count_in(const std::vector<code_run>& runs) const;

 private:
  const own_chars* own_ = nullptr;  // For the own row.
  code_bits counted_;               // For a row of the catalogue.
  bool listed_ = false;             // Whether its entries are `counted_`,
  std::vector<code_run> assigned_;  // or these code points of its blocks.
};

}  // namespace korvasto
