// The coverage counter: sorts a font's character codes into the catalogue's
// blocks and, through the character-list files, into its sets.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/block_range.h"
#include "core/char_code.h"
#include "core/code_bits.h"
#include "core/global_var.h"

namespace korvasto {

template <std::size_t N>
using count_table = ordered_table<std::size_t, N>;

// The counts of every set and block row: the catalogue's first, in catalogue
// order (so the first `set_total` and `block_total` entries are the
// catalogue's), then the later rows in theirs.
struct coverage {
  count_table<set_row_total> cjk_char_count;        // set key -> count
  count_table<block_row_total> unicode_char_count;  // block key -> count
  // For each of the catalogue's blocks, how many of the codes it counts
  // Unicode assigned after 13.0 (`unicode_assigned_later`): a count can pass
  // the block's size by these without the font mapping anything unassigned.
  count_table<block_total> assigned_later;
  // Block key -> the codes of its count that Unicode leaves unassigned (as of
  // the version of the block's size): they count, but are none of the
  // block's entries, so a count can reach the block's size while assigned
  // characters are missing.
  count_table<block_row_total> unassigned_count;
};

// The key of the catalogue's block whose range holds `code`, or nothing.
std::optional<std::string_view> uni_range_check(char_code code);

// The key of the block row, of the catalogue or later, whose range holds
// `code`, or nothing.
std::optional<std::string_view> block_row_check(char_code code);

// The name of the list file of a set key: the key followed by "-han.txt".
std::string list_file_name(std::string_view set_key);

class character_lists;

// Reads the list files from `list_dir` (empty: the working directory) in
// catalogue order, and derives the sets made of others and of code points
// (`set_rule::union_of`) from them. Throws file_error for a list that cannot
// be read, is not UTF-8, holds a NUL byte (the error names its line), or has
// no entry that can count.
character_lists load_character_lists(const std::filesystem::path& list_dir = {});

// The character lists, loaded (`cjk_dict`), and the sets derived from
// them. Only `load_character_lists` builds one, so a count never meets a
// table that was left empty.
class character_lists {
 public:
  // The codes the set at position `set` of `set_rows` holds, as one-character
  // entries of its list or by derivation. Only codes inside the catalogue's
  // blocks are kept, as before any block was added to them, but for a set
  // that counts all codes (`set_row::all_codes`), which keeps every code up to
  // `last_row_code`; none for "gb18030".
  code_bits codes(std::size_t set) const;
  // How many of `font` the set at position `set` of `set_rows` holds.
  std::size_t count_in(std::size_t set, const code_bits& font) const;
  // How many distinct codes the set at position `set` of `set_rows` holds
  // inside the blocks: the entries that can count. 0 for "gb18030".
  std::size_t entries(std::size_t set) const { return entries_.at(set); }

 private:
  friend character_lists load_character_lists(const std::filesystem::path& list_dir);
  character_lists() = default;
  // Adds `code` of a list to the sets of `unions`, which take the list in.
  void add_to_unions(std::uint32_t unions, char_code code);

  // For each set, the codes it holds through the lists, but for those of the
  // code-point ranges of `set_code_parts` that it holds: those ranges are
  // counted whole, never stored code by code (level 3 alone spans 87,887).
  std::array<code_bits, set_row_total> listed_;
  std::array<std::size_t, set_row_total> entries_{};
};

// Counts each distinct code of `char_list` once in its block and in every set
// that holds it; codes outside the blocks count only in the sets that count
// all codes. "gb18030" is the count
// of "basic" plus "ext-a". The list files are read from `list_dir`
// (empty: the working directory) in catalogue order before the first code is
// looked at. Counts are not capped at the catalogue's sizes.
// Throws file_error for a list that cannot be read, or whatever `char_list`
// throws; nothing is returned then.
coverage count_char(const code_source& char_list, const std::filesystem::path& list_dir = {});
coverage count_char(std::span<const char_code> char_list,
                    const std::filesystem::path& list_dir = {});

// The same count with lists loaded once, for counting many fonts.
coverage count_char(const code_source& char_list, const character_lists& cjk_dict);
// The same count of codes already gathered, each counted once.
coverage count_char(const code_bits& codes, const character_lists& cjk_dict);

}  // namespace korvasto
