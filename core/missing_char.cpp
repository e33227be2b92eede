#include "core/missing_char.h"

#include <algorithm>
#include <stdexcept>

namespace korvasto {
namespace {

// What makes up the entries of `key`, decided here alone so that a count
// plus its missing characters always makes up the whole: for a set with a
// list, the list's codes inside the blocks (the loader keeps no others), and
// for a union, the codes it was derived to hold; for "gb18030", the code
// points Unicode assigns in "basic" and "ext-a"; for a block, those it
// assigns in the block.
struct entry_source {
  std::optional<std::size_t> list;       // position of the set whose members count
  std::vector<std::string_view> blocks;  // blocks whose assigned code points count
};

entry_source entries_of(std::string_view key) {
  if (!is_coverage_key(key))
    throw std::invalid_argument("unknown set or block " + std::string(key));
  const auto set = row_position(set_rows, key);
  if (set == set_row_total) return {std::nullopt, {key}};
  if (set_rows[set].rule != set_rule::blocks) return {set, {}};
  entry_source source;
  for (const auto& [of, block] : set_block_parts) {
    if (of == key) source.blocks.push_back(block);
  }
  return source;
}

template <typename Visit>
void for_each_assigned(std::string_view block, Visit visit) {
  for (const auto& range : unicode_assigned) {
    if (range.key == block) visit(range);
  }
}

std::vector<bool> wanted_codes(const entry_source& source, const character_lists& cjk_dict) {
  std::vector<bool> wanted(last_row_code + 1);
  for (const auto block : source.blocks) {
    for_each_assigned(block, [&](const assigned_range& range) {
      for (auto code = range.first; code <= range.last; ++code) wanted[code] = true;
    });
  }
  if (source.list) {
    cjk_dict.codes(*source.list).for_each(0, last_row_code, [&](char_code code) {
      wanted[code] = true;
    });
  }
  return wanted;
}

}  // namespace

bool is_coverage_key(std::string_view key) {
  return row_position(set_rows, key) < set_row_total ||
         row_position(block_rows, key) < block_row_total;
}

std::size_t countable_entries(std::string_view key, const character_lists& cjk_dict) {
  const auto source = entries_of(key);
  std::size_t entries = source.list ? cjk_dict.entries(*source.list) : 0;
  for (const auto block : source.blocks) {
    for_each_assigned(
        block, [&](const assigned_range& range) { entries += range.last - range.first + 1; });
  }
  return entries;
}

catalogue_entries countable_entries(const character_lists& cjk_dict) {
  catalogue_entries entries;
  for (std::size_t i = 0; i < set_row_total; ++i) {
    entries.sets[i] = {set_rows[i].key, countable_entries(set_rows[i].key, cjk_dict)};
  }
  for (std::size_t i = 0; i < block_row_total; ++i) {
    entries.blocks[i] = {block_rows[i].key, countable_entries(block_rows[i].key, cjk_dict)};
  }
  return entries;
}

std::vector<char_code> missing_char(const code_source& char_list, std::string_view key,
                                    const std::filesystem::path& list_dir) {
  entries_of(key);  // an unknown key fails before any list is read
  return missing_char(char_list, key, load_character_lists(list_dir));
}

std::vector<char_code> missing_char(const code_source& char_list, std::string_view key,
                                    const character_lists& cjk_dict) {
  auto wanted = wanted_codes(entries_of(key), cjk_dict);
  char_list([&](code_run run) {
    for (auto code = run.first; code <= std::min(run.last, last_row_code); ++code) {
      wanted[code] = false;
    }
  });
  std::vector<char_code> missing;
  for (char_code code = 0; code <= last_row_code; ++code) {
    if (wanted[code]) missing.push_back(code);
  }
  return missing;
}

}  // namespace korvasto
