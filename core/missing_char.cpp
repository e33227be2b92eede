#include "core/missing_char.h"

#include <stdexcept>

namespace korvasto {
namespace {

// Which codes can count for `key`: the one piece of code that decides it, so
// that a count plus its missing characters always makes up the whole. Only
// codes inside a block are ever counted, so list entries outside the blocks
// are neither counted nor missing.
std::vector<bool> wanted_codes(std::string_view key, const character_lists& lists) {
  std::vector<bool> wanted(last_block_code + 1);
  const auto add_block = [&](std::string_view block) {
    for (const auto& range : unicode_assigned) {
      if (range.key != block) continue;
      for (auto code = range.first; code <= range.last; ++code) wanted[code] = true;
    }
  };
  if (key == "gb18030") {
    add_block("basic");
    add_block("ext-a");
  } else if (lookup(unicode_count, key)) {
    add_block(key);
  } else {
    const auto bit = 1u << position_of(cjk_count, key);
    for (const auto& block : unicode_range) {
      for (auto code = block.first; code <= block.last; ++code) {
        if (lists.sets_of.at(code) & bit) wanted[code] = true;
      }
    }
  }
  return wanted;
}

}  // namespace

bool is_coverage_key(std::string_view key) {
  return lookup(cjk_count, key) || lookup(unicode_count, key);
}

std::vector<char_code> missing_char(const code_source& char_list, std::string_view key,
                                    const std::filesystem::path& list_dir) {
  if (!is_coverage_key(key))
    throw std::invalid_argument("unknown set or block " + std::string(key));
  return missing_char(char_list, key, load_character_lists(list_dir));
}

std::vector<char_code> missing_char(const code_source& char_list, std::string_view key,
                                    const character_lists& lists) {
  if (!is_coverage_key(key))
    throw std::invalid_argument("unknown set or block " + std::string(key));
  auto wanted = wanted_codes(key, lists);
  char_list([&](char_code code) {
    if (code <= last_block_code) wanted[code] = false;
  });
  std::vector<char_code> missing;
  for (char_code code = 0; code <= last_block_code; ++code) {
    if (wanted[code]) missing.push_back(code);
  }
  return missing;
}

}  // namespace korvasto
