// The characters of a set or block that a font does not map.
#pragma once

#include <filesystem>
#include <string_view>
#include <vector>

#include "core/count_char.h"

namespace korvasto {

// True for the set and block keys `missing_char` knows.
bool is_coverage_key(std::string_view key);

// The code points of `key` that `char_list` does not hold, ascending and
// each once. For a set: the one-character entries of its list file in
// `list_dir` that lie in a block (no other code ever counts); for "gb18030": the assigned code points of "basic" and
// "ext-a"; for a block: the code points Unicode 13.0 assigns in it.
// Throws std::invalid_argument for an unknown key, file_error for a list.
std::vector<char_code> missing_char(const code_source& char_list, std::string_view key,
                                    const std::filesystem::path& list_dir = {});

// The same with the lists already loaded, as the count used them. A set's
// missing characters are the block code points its list holds that the font
// does not: exactly those that its count could have counted.
std::vector<char_code> missing_char(const code_source& char_list, std::string_view key,
                                    const character_lists& lists);

}  // namespace korvasto
