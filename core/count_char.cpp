#include "core/count_char.h"

#include <bit>
#include <cstdint>
#include <limits>
#include <vector>

#include "core/code_bits.h"
#include "core/list_file.h"
#include "core/utf8.h"

namespace korvasto {
namespace {

constexpr std::size_t gb18030 = position_of(cjk_count, "gb18030");

// One bit a set: the set sizes fit, and so does a membership table over every
// code point that can lie in a block (about 400 KB).
using set_bits = std::uint16_t;
static_assert(set_total <= sizeof(set_bits) * 8);

// Every block starts and ends on a boundary of 16 code points, so the block
// of a code is one look-up in a table of 16-code pages, not a search.
constexpr char_code page_size = 16;
constexpr std::uint8_t no_block = std::numeric_limits<std::uint8_t>::max();
static_assert(block_total < no_block);

constexpr auto block_of_page = [] {
  std::array<std::uint8_t, last_block_code / page_size + 1> pages{};
  pages.fill(no_block);
  for (std::size_t i = 0; i < unicode_range.size(); ++i) {
    for (auto page = unicode_range[i].first / page_size; page <= unicode_range[i].last / page_size;
         ++page) {
      pages[page] = static_cast<std::uint8_t>(i);
    }
  }
  return pages;
}();

constexpr bool blocks_fill_whole_pages() {
  for (const auto& range : unicode_range) {
    if (range.first % page_size != 0 || (range.last + 1) % page_size != 0) return false;
  }
  return true;
}
static_assert(blocks_fill_whole_pages());

// The position of the block that holds `code`, or `no_block`.
std::uint8_t block_of(char_code code) {
  return code <= last_block_code ? block_of_page[code / page_size] : no_block;
}

// An entry longer than any one character can never match, so the loader keeps
// no more than this of it.
constexpr std::size_t longest_character = 4;

}  // namespace

std::optional<std::string_view> uni_range_check(char_code code) {
  const auto block = block_of(code);
  if (block == no_block) return std::nullopt;
  return unicode_range[block].key;
}

std::string list_file_name(std::string_view set_key) { return std::string(set_key) + "-han.txt"; }

character_lists load_character_lists(const std::filesystem::path& list_dir) {
  character_lists cjk_dict;
  for (const auto key : list_keys) {
    const auto set = position_of(cjk_count, key);
    const auto bit = static_cast<set_bits>(1u << set);
    auto& entries = cjk_dict.entries_[set];
    // Inlined into the scan, which hands over some 77,000 entries a start.
    scan_list_file(list_dir / list_file_name(key), longest_character,
                   [&](std::string_view entry, bool whole) {
                     if (!whole) return;
                     const auto code = single_code_point(entry);
                     // Entries outside the blocks are never counted, so they
                     // are not kept: what the table holds is exactly what can
                     // count.
                     if (!code || block_of(*code) == no_block) return;
                     auto& sets = cjk_dict.sets_of_[*code];
                     if (sets & bit) return;
                     sets |= bit;
                     ++entries;
                   });
  }
  return cjk_dict;
}

coverage count_char(const code_source& char_list, const std::filesystem::path& list_dir) {
  return count_char(char_list, load_character_lists(list_dir));
}

coverage count_char(const code_source& char_list, const character_lists& cjk_dict) {
  coverage result;
  for (std::size_t i = 0; i < block_total; ++i) {
    result.unicode_char_count[i] = {unicode_count[i].first, 0};
  }
  for (std::size_t i = 0; i < set_total; ++i) result.cjk_char_count[i] = {cjk_count[i].first, 0};

  // Codes outside every block change no count, so only block codes need
  // remembering; a run is marked a word at a time, and each block is counted
  // once at the end.
  code_bits lines_seen;
  char_list([&](code_run run) { lines_seen.set(run.first, run.last); });
  for (std::size_t b = 0; b < block_total; ++b) {
    const auto& range = unicode_range[b];
    result.unicode_char_count[b].second = lines_seen.count(range.first, range.last);
    lines_seen.for_each(range.first, range.last, [&](char_code code) {
      for (auto bits = cjk_dict.sets_holding(code); bits != 0; bits &= bits - 1) {
        ++result.cjk_char_count[std::countr_zero(bits)].second;
      }
    });
  }

  for (const auto block : gb18030_blocks) {
    result.cjk_char_count[gb18030].second += *lookup(result.unicode_char_count, block);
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
