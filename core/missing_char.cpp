#include "core/missing_char.h"

#include <stdexcept>
#include <string>

#include "core/row_codes.h"

namespace korvasto {

std::vector<char_code> missing_char(const code_source& char_list, std::string_view key,
                                    const std::filesystem::path& list_dir) {
  // An unknown key fails before any list is read.
  if (!is_coverage_key(key))
    throw std::invalid_argument("unknown set or block " + std::string(key));
  return missing_char(char_list, key, load_character_lists(list_dir));
}

std::vector<char_code> missing_char(const code_source& char_list, std::string_view key,
                                    const character_lists& cjk_dict) {
  return row_codes(key, cjk_dict).missing(char_list);
}

}  // namespace korvasto
