#include "core/row_codes.h"

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <string>

#include "core/code_runs.h"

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

row_codes::row_codes(std::string_view key, const character_lists& lists, const own_chars* own) {
  if (key == own_chars_key) {
    if (!own)
      throw std::invalid_argument("no characters of your own for the row " + std::string(key));
    own_ = own;
    return;
  }
  const auto source = entries_of(key);
  if (source.list) {
    // A list's codes are both what it counts and its entries.
    counted_ = lists.codes(*source.list);
    listed_ = true;
    return;
  }
  // A block counts its whole range, but only the code points Unicode assigns
  // in it are entries.
  for (const auto block : source.blocks) {
    const auto& range = block_rows[row_position(block_rows, block)];
    counted_.set(range.first, range.last);
    for_each_assigned(block, [&](const assigned_range& assigned) {
      assigned_.push_back({assigned.first, assigned.last});
    });
  }
  join_runs(assigned_);
}

std::vector<code_run> row_codes::entries() const {
  if (own_) return runs_of(own_->codes);
  if (!listed_) return assigned_;
  std::vector<code_run> runs;
  counted_.for_each(0, code_bits::end - 1, [&](char_code code) { add_ascending(runs, code); });
  return runs;
}

bool row_codes::counts(char_code code) const {
  if (own_) return std::binary_search(own_->codes.begin(), own_->codes.end(), code);
  return counted_.test(code);
}

std::vector<char_code> row_codes::missing(const code_source& font) const {
  if (own_) {
    // The own characters may lie anywhere in Unicode, past every block.
    own_marks marks(*own_);
    font([&](code_run run) { marks.add(run); });
    return marks.missing();
  }
  std::vector<bool> wanted(last_row_code + 1);
  if (listed_) {
    counted_.for_each(0, code_bits::end - 1, [&](char_code code) { wanted[code] = true; });
  }
  for (const auto& run : assigned_) {
    for (auto code = run.first; code <= run.last; ++code) wanted[code] = true;
  }
  font([&](code_run run) {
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

std::vector<char_code> row_codes::among(const std::vector<char_code>& codes) const {
  std::vector<char_code> kept;
  for (const auto code : codes) {
    if (counts(code)) kept.push_back(code);
  }
  return kept;
}

std::size_t row_codes::count_in(const std::vector<code_run>& runs) const {
  std::size_t total = 0;
  for (const auto& run : runs) {
    if (own_) {
      const auto& codes = own_->codes;
      total += static_cast<std::size_t>(std::upper_bound(codes.begin(), codes.end(), run.last) -
                                        std::lower_bound(codes.begin(), codes.end(), run.first));
    } else {
      total += counted_.count(run.first, run.last);
    }
  }
  return total;
}

}  // namespace korvasto
