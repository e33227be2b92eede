#include "core/count_char.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <limits>
#include <vector>

#include "core/code_bits.h"
#include "core/file_error.h"
#include "core/list_file.h"
#include "core/utf8.h"

namespace korvasto {
namespace {

// One bit a set: the set sizes fit, and so does a membership table over every
// code point that can lie in a block (about 420 KB).
using set_bits = std::uint16_t;
static_assert(set_row_total <= sizeof(set_bits) * 8);

// Every block starts and ends on a boundary of 16 code points, so the block
// of a code is one look-up in a table of 16-code pages, not a search.
constexpr char_code page_size = 16;
constexpr std::uint8_t no_block = std::numeric_limits<std::uint8_t>::max();
static_assert(block_row_total < no_block);

constexpr auto block_of_page = [] {
  std::array<std::uint8_t, last_row_code / page_size + 1> pages{};
  pages.fill(no_block);
  for (std::size_t i = 0; i < block_rows.size(); ++i) {
    for (auto page = block_rows[i].first / page_size; page <= block_rows[i].last / page_size;
         ++page) {
      pages[page] = static_cast<std::uint8_t>(i);
    }
  }
  return pages;
}();

// For each set, the unions that take it in, directly or through another
// union: a union takes in only sets before it, so the later rows are whole
// when an earlier one asks.
constexpr auto taken_in_by = [] {
  std::array<set_bits, set_row_total> unions{};
  for (std::size_t set = set_row_total; set-- > 0;) {
    for (const auto& [union_key, part] : set_set_parts) {
      if (part != set_rows[set].key) continue;
      const auto by = row_position(set_rows, union_key);
      unions[set] |= static_cast<set_bits>((1u << by) | unions[by]);
    }
  }
  return unions;
}();

// A union's code points are kept as a list's would be: only inside the
// catalogue's blocks.
constexpr bool union_codes_in_catalogue_blocks() {
  for (const auto& range : set_code_parts) {
    if (!std::any_of(unicode_range.begin(), unicode_range.end(), [&](const auto& block) {
          return block.first <= range.first && range.last <= block.last;
        }))
      return false;
  }
  return true;
}
static_assert(union_codes_in_catalogue_blocks());

// No code point is given twice among the unions' ranges, so that filling
// them counts each once.
constexpr bool union_codes_apart() {
  for (std::size_t i = 0; i < set_code_parts.size(); ++i) {
    for (std::size_t j = 0; j < i; ++j) {
      if (set_code_parts[i].first <= set_code_parts[j].last &&
          set_code_parts[j].first <= set_code_parts[i].last)
        return false;
    }
  }
  return true;
}
static_assert(union_codes_apart());

constexpr bool blocks_fill_whole_pages() {
  for (const auto& range : block_rows) {
    if (range.first % page_size != 0 || (range.last + 1) % page_size != 0) return false;
  }
  return true;
}
static_assert(blocks_fill_whole_pages());

// The position in `block_rows` of the block that holds `code`, or `no_block`.
std::uint8_t block_of(char_code code) {
  return code <= last_row_code ? block_of_page[code / page_size] : no_block;
}

// An entry longer than any one character can never match, so the loader keeps
// no more than this of it.
constexpr std::size_t longest_character = 4;

}  // namespace

std::optional<std::string_view> uni_range_check(char_code code) {
  const auto block = block_of(code);
  if (block >= block_total) return std::nullopt;
  return unicode_range[block].key;
}

std::optional<std::string_view> block_row_check(char_code code) {
  const auto block = block_of(code);
  if (block == no_block) return std::nullopt;
  return block_rows[block].key;
}

std::string list_file_name(std::string_view set_key) { return std::string(set_key) + "-han.txt"; }

void character_lists::add_union_codes() {
  // Before any list: the table is empty and the ranges do not overlap, so
  // every code of a range is new to the union and to every union that takes
  // it in. The sets a union takes in reach it later, through `add`.
  for (std::size_t set = 0; set < set_row_total; ++set) {
    if (set_rows[set].rule != set_rule::union_of) continue;
    const auto bits = static_cast<set_bits>((1u << set) | taken_in_by[set]);
    for (const auto& range : set_code_parts) {
      if (range.key != set_rows[set].key) continue;
      std::fill(sets_of_.begin() + range.first, sets_of_.begin() + range.last + 1, bits);
      for (auto rest = bits; rest != 0; rest &= rest - 1) {
        entries_[std::countr_zero(rest)] += range.last - range.first + 1;
      }
    }
  }
}

character_lists load_character_lists(const std::filesystem::path& list_dir) {
  character_lists cjk_dict;
  cjk_dict.add_union_codes();
  for (const auto key : list_keys) {
    const auto set = position_of(cjk_count, key);
    const auto file = list_dir / list_file_name(key);
    // A code of a set is a code of every union that takes the set in.
    const auto bits = static_cast<set_bits>((1u << set) | taken_in_by[set]);
    // Inlined into the scan, which hands over some 77,000 entries a start.
    scan_list_file(
        file, longest_character,
        [&](std::string_view entry, bool whole) {
          if (!whole) return;
          const auto code = single_code_point(entry);
          // Entries outside the catalogue's blocks are never counted, so
          // they are not kept: what the table holds is exactly what can
          // count. The blocks added later hold no set's characters, so that
          // no list counts differently for them.
          if (!code || block_of(*code) >= block_total) return;
          auto& sets = cjk_dict.sets_of_[*code];
          auto fresh = static_cast<set_bits>(bits & ~sets);
          if (fresh == 0) return;
          sets = static_cast<set_bits>(sets | fresh);
          for (; fresh != 0; fresh &= fresh - 1) ++cjk_dict.entries_[std::countr_zero(fresh)];
        },
        true);
    // A list that can count nothing would show its set as 0 of its size, as
    // if the font lacked every character, when it is the list that is wrong.
    if (cjk_dict.entries(set) == 0) {
      throw file_error(file,
                       "holds no entry that can count: no line is one character of the twelve "
                       "blocks alone (without spaces)");
    }
  }
  return cjk_dict;
}

coverage count_char(const code_source& char_list, const std::filesystem::path& list_dir) {
  return count_char(char_list, load_character_lists(list_dir));
}

coverage count_char(const code_source& char_list, const character_lists& cjk_dict) {
  coverage result;
  for (std::size_t i = 0; i < block_row_total; ++i) {
    result.unicode_char_count[i] = {block_rows[i].key, 0};
  }
  for (std::size_t i = 0; i < block_total; ++i) result.assigned_later[i] = {block_rows[i].key, 0};
  for (std::size_t i = 0; i < set_row_total; ++i) result.cjk_char_count[i] = {set_rows[i].key, 0};
  for (std::size_t i = 0; i < block_row_total; ++i) {
    result.unassigned_count[i] = {block_rows[i].key, 0};
  }

  // Codes outside every block change no count, so only block codes need
  // remembering; a run is marked a word at a time, and each block is counted
  // once at the end.
  code_bits lines_seen;
  char_list([&](code_run run) { lines_seen.set(run.first, run.last); });
  for (std::size_t b = 0; b < block_row_total; ++b) {
    const auto& row = block_rows[b];
    const auto counted = lines_seen.count(row.first, row.last);
    result.unicode_char_count[b].second = counted;
    std::size_t assigned = 0;
    for (const auto& range : unicode_assigned) {
      if (range.key == row.key) assigned += lines_seen.count(range.first, range.last);
    }
    result.unassigned_count[b].second = counted - assigned;
    if (b < block_total) {
      for (const auto& range : unicode_assigned_later) {
        if (range.key == row.key) {
          result.assigned_later[b].second += lines_seen.count(range.first, range.last);
        }
      }
      // The later blocks hold no set's characters.
      lines_seen.for_each(row.first, row.last, [&](char_code code) {
        for (auto bits = cjk_dict.sets_holding(code); bits != 0; bits &= bits - 1) {
          ++result.cjk_char_count[std::countr_zero(bits)].second;
        }
      });
    }
  }

  for (const auto& [set, block] : set_block_parts) {
    result.cjk_char_count[row_position(set_rows, set)].second +=
        result.unicode_char_count[row_position(block_rows, block)].second;
  }
  return result;
}

coverage count_char(std::span<const char_code> char_list, const std::filesystem::path& list_dir) {
  return count_char(
      [char_list](const code_sink& sink) {
        for (const auto code : char_list) sink(code);
      },
      list_dir);
}

}  // namespace korvasto
