#include "core/count_char.h"

#include <bit>
#include <cstdint>
#include <vector>

#include "core/list_file.h"

namespace korvasto {
namespace {

constexpr std::size_t gb18030 = position_of(cjk_count, "gb18030");
constexpr std::size_t basic = position_of(unicode_count, "basic");
constexpr std::size_t ext_a = position_of(unicode_count, "ext-a");

// One bit a set: the set sizes fit, and so does a membership table over every
// code point that can lie in a block (about 400 KB).
using set_bits = std::uint16_t;
static_assert(set_total <= sizeof(set_bits) * 8);

std::optional<std::size_t> block_of(char_code code) {
  for (std::size_t i = 0; i < unicode_range.size(); ++i) {
    if (code >= unicode_range[i].first && code <= unicode_range[i].last) return i;
  }
  return std::nullopt;
}

// An entry longer than any one character can never match, so the loader keeps
// no more than this of it.
constexpr std::size_t longest_character = 4;

}  // namespace

std::optional<std::string_view> uni_range_check(char_code code) {
  if (const auto block = block_of(code)) return unicode_range[*block].key;
  return std::nullopt;
}

std::string list_file_name(std::string_view set_key) { return std::string(set_key) + "-han.txt"; }

character_lists load_character_lists(const std::filesystem::path& list_dir) {
  character_lists lists{std::vector<set_bits>(last_block_code + 1)};
  for (std::size_t i = 0; i < set_total; ++i) {
    if (i == gb18030) continue;
    const auto bit = static_cast<set_bits>(1u << i);
    scan_list_file(list_dir / list_file_name(cjk_count[i].first), longest_character,
                   [&](std::string_view entry, bool whole) {
                     if (!whole) return;
                     const auto code = single_code_point(entry);
                     if (code && *code <= last_block_code) lists.sets_of[*code] |= bit;
                   });
  }
  return lists;
}

coverage count_char(const code_source& char_list, const std::filesystem::path& list_dir) {
  return count_char(char_list, load_character_lists(list_dir));
}

coverage count_char(const code_source& char_list, const character_lists& lists) {
  coverage result;
  for (std::size_t i = 0; i < block_total; ++i) {
    result.unicode_char_count[i] = {unicode_count[i].first, 0};
  }
  for (std::size_t i = 0; i < set_total; ++i) result.cjk_char_count[i] = {cjk_count[i].first, 0};

  // Codes outside every block change no count, so only block codes need
  // remembering.
  std::vector<bool> seen(last_block_code + 1);
  char_list([&](char_code code) {
    if (code > last_block_code || seen[code]) return;
    seen[code] = true;
    const auto block = block_of(code);
    if (!block) return;
    ++result.unicode_char_count[*block].second;
    for (auto bits = lists.sets_of.at(code); bits != 0; bits &= bits - 1) {
      ++result.cjk_char_count[std::countr_zero(bits)].second;
    }
  });

  result.cjk_char_count[gb18030].second =
      result.unicode_char_count[basic].second + result.unicode_char_count[ext_a].second;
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
