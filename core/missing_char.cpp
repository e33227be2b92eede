#include "core/missing_char.h"

#include <stdexcept>

#include "core/list_file.h"

namespace korvasto {
namespace {

std::vector<bool> wanted_codes(std::string_view key, const std::filesystem::path& list_dir) {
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
    // Entries beyond the last block code are never in a font's codes as read,
    // so they are left out rather than reported missing.
    scan_list_file(list_dir / list_file_name(key), 4, [&](std::string_view entry, bool whole) {
      const auto code = whole ? single_code_point(entry) : std::nullopt;
      if (code && *code <= last_block_code) wanted[*code] = true;
    });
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
  auto wanted = wanted_codes(key, list_dir);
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
