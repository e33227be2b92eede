#include "core/count_char.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <limits>

#include "core/code_bits.h"
#include "core/file_error.h"
#include "core/list_file.h"
#include "core/utf8.h"

namespace korvasto {
namespace {

// One bit a set.
using set_bits = std::uint32_t;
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

// For each range of `set_code_parts`, the sets that hold it: its union and
// the unions that take that one in.
constexpr auto range_sets = [] {
  std::array<set_bits, set_code_parts.size()> sets{};
  for (std::size_t r = 0; r < set_code_parts.size(); ++r) {
    const auto of = row_position(set_rows, set_code_parts[r].key);
    sets[r] = static_cast<set_bits>((1u << of) | taken_in_by[of]);
  }
  return sets;
}();

// Calls `visit(range)` for each range of `set_code_parts` that the set at
// position `set` holds.
template <typename Visit>
void for_each_range_of(std::size_t set, Visit visit) {
  for (std::size_t r = 0; r < set_code_parts.size(); ++r) {
    if (range_sets[r] >> set & 1) visit(set_code_parts[r]);
  }
}

// The block row of each range of assigned codes, found once, not by key for
// every face.
template <typename Range, std::size_t N>
constexpr std::array<std::size_t, N> rows_of(const std::array<Range, N>& ranges) {
  std::array<std::size_t, N> rows{};
  for (std::size_t r = 0; r < N; ++r) rows[r] = row_position(block_rows, ranges[r].key);
  return rows;
}
constexpr auto assigned_rows = rows_of(unicode_assigned);
constexpr auto later_rows = rows_of(unicode_assigned_later);
static_assert(std::all_of(assigned_rows.begin(), assigned_rows.end(),
                          [](std::size_t row) { return row < block_row_total; }));
static_assert(std::all_of(later_rows.begin(), later_rows.end(),
                          [](std::size_t row) { return row < block_total; }));

// Only unions hold ranges, so that a list keeps every code of its own.
constexpr bool ranges_of_unions() {
  return std::all_of(set_code_parts.begin(), set_code_parts.end(), [](const auto& range) {
    return set_rows[row_position(set_rows, range.key)].rule == set_rule::union_of;
  });
}
static_assert(ranges_of_unions());

// The sets that hold `code` through a range of `set_code_parts`. The ranges
// are few, and the first spans nearly the whole of "basic", where nearly
// every listed code lies.
set_bits ranges_holding(char_code code) {
  for (std::size_t r = 0; r < set_code_parts.size(); ++r) {
    if (set_code_parts[r].first <= code && code <= set_code_parts[r].last) return range_sets[r];
  }
  return 0;
}

// A union's code points count as a list's would: only inside the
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

// No code point is given twice among the unions' ranges, so that counting
// each range whole counts each code once.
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

code_bits character_lists::codes(std::size_t set) const {
  code_bits held;
  listed_.at(set).for_each(0, code_bits::end - 1, [&](char_code code) { held.add(code); });
  for_each_range_of(set, [&](const assigned_range& range) { held.set(range.first, range.last); });
  return held;
}

std::size_t character_lists::count_in(std::size_t set, const code_bits& font) const {
  auto total = listed_.at(set).count_common(font);
  for_each_range_of(
      set, [&](const assigned_range& range) { total += font.count(range.first, range.last); });
  return total;
}

void character_lists::add_to_unions(std::uint32_t unions, char_code code) {
  for (; unions != 0; unions &= unions - 1) listed_[std::countr_zero(unions)].add(code);
}

character_lists load_character_lists(const std::filesystem::path& list_dir) {
  character_lists cjk_dict;
  for (const auto key : list_keys) {
    const auto set = row_position(set_rows, key);
    const auto file = list_dir / list_file_name(key);
    auto& own = cjk_dict.listed_[set];
    // A code of a set is a code of every union that takes the set in.
    const auto unions = taken_in_by[set];
    const bool all_codes = set_rows[set].all_codes;
    // Counted in a local: the member, a size_t as the bit sets' words are,
    // was stored and loaded again around every word written.
    std::size_t entries = 0;
    const auto keep_code = [&](char_code code) {
      // Entries outside the catalogue's blocks are never counted, so they
      // are not kept: what the sets hold is exactly what can count. The
      // blocks added later hold no set's characters, so that no list counts
      // differently for them. A set of every code keeps all that a font's
      // codes can meet; no font code past the last block row is held.
      if (all_codes ? code >= code_bits::end : block_of(code) >= block_total) return;
      if (own.add(code)) ++entries;
      if (unions == 0) return;
      // A union that holds the code through a range of its own counts it
      // there already.
      if (const auto rest = static_cast<set_bits>(unions & ~ranges_holding(code))) {
        cjk_dict.add_to_unions(rest, code);
      }
    };
    // Inlined into the scan, which hands over some 148,000 entries a start,
    // nearly all of them one character the scanner decoded already.
    struct entry_keeper {
      const decltype(keep_code)& keep;
      void operator()(list_character line) const { keep(line.code); }
      void operator()(std::string_view entry, bool whole) const {
        if (!whole) return;
        if (const auto code = single_code_point(entry)) keep(*code);
      }
    };
    scan_list_file(file, longest_character, entry_keeper{keep_code}, true);
    cjk_dict.entries_[set] = entries;
    // A list that can count nothing would show its set as 0 of its size, as
    // if the font lacked every character, when it is the list that is wrong.
    if (cjk_dict.entries(set) == 0) {
      throw file_error(file, all_codes ? "holds no entry that can count: no line is one "
                                         "character alone (without spaces)"
                                       : "holds no entry that can count: no line is one "
                                         "character of the twelve blocks alone (without spaces)");
    }
  }
  for (std::size_t set = 0; set < set_row_total; ++set) {
    if (set_rows[set].rule != set_rule::union_of) continue;
    auto& entries = cjk_dict.entries_[set];
    entries = cjk_dict.listed_[set].size();
    for_each_range_of(
        set, [&](const assigned_range& range) { entries += range.last - range.first + 1; });
  }
  return cjk_dict;
}

coverage count_char(const code_source& char_list, const std::filesystem::path& list_dir) {
  return count_char(char_list, load_character_lists(list_dir));
}

coverage count_char(const code_source& char_list, const character_lists& cjk_dict) {
  // Codes outside every block change no count, so only block codes need
  // remembering; a run is marked a word at a time, and each block is counted
  // once at the end.
  code_bits lines_seen;
  char_list([&](code_run run) { lines_seen.set(run.first, run.last); });
  return count_char(lines_seen, cjk_dict);
}

coverage count_char(const code_bits& lines_seen, const character_lists& cjk_dict) {
  coverage result;
  for (std::size_t i = 0; i < block_row_total; ++i) {
    result.unicode_char_count[i] = {block_rows[i].key, 0};
  }
  for (std::size_t i = 0; i < block_total; ++i) result.assigned_later[i] = {block_rows[i].key, 0};
  for (std::size_t i = 0; i < set_row_total; ++i) result.cjk_char_count[i] = {set_rows[i].key, 0};
  for (std::size_t i = 0; i < block_row_total; ++i) {
    result.unassigned_count[i] = {block_rows[i].key, 0};
  }

  std::array<std::size_t, block_row_total> assigned{};
  for (std::size_t r = 0; r < unicode_assigned.size(); ++r) {
    const auto& range = unicode_assigned[r];
    assigned[assigned_rows[r]] += lines_seen.count(range.first, range.last);
  }
  for (std::size_t r = 0; r < unicode_assigned_later.size(); ++r) {
    const auto& range = unicode_assigned_later[r];
    result.assigned_later[later_rows[r]].second += lines_seen.count(range.first, range.last);
  }
  for (std::size_t b = 0; b < block_row_total; ++b) {
    const auto& row = block_rows[b];
    const auto counted = lines_seen.count(row.first, row.last);
    result.unicode_char_count[b].second = counted;
    result.unassigned_count[b].second = counted - assigned[b];
  }
  // The sets hold codes of the catalogue's blocks alone, but those that
  // count every code of their lists.
  for (std::size_t set = 0; set < set_row_total; ++set) {
    result.cjk_char_count[set].second = cjk_dict.count_in(set, lines_seen);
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
