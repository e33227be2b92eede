// The characters of a set or block that a font does not map, and how many
// entries a set or block has that can count.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string_view>
#include <vector>

#include "core/count_char.h"

namespace korvasto {

// True for the set and block keys `missing_char` knows.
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

// The code points among the entries of `key` (as `countable_entries` counts
// them) that `char_list` does not hold, ascending and each once. The lists
// are read from `list_dir` (empty: the working directory).
// Throws std::invalid_argument for an unknown key, file_error for a list.
std::vector<char_code> missing_char(const code_source& char_list, std::string_view key,
                                    const std::filesystem::path& list_dir = {});

// The same with the lists already loaded, as the count used them.
std::vector<char_code> missing_char(const code_source& char_list, std::string_view key,
                                    const character_lists& cjk_dict);

}  // namespace korvasto
