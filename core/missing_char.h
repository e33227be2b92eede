// The characters of a set or block that a font does not map (row_codes
// gives every row's codes).
#pragma once

#include <filesystem>
#include <string_view>
#include <vector>

#include "core/count_char.h"
#include "core/row_codes.h"

namespace korvasto {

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
