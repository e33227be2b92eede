// The coverage counter: sorts a font's character codes into the catalogue's
// blocks and, through the nine character-list files, into its sets.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/block_range.h"
#include "core/char_code.h"
#include "core/global_var.h"

namespace korvasto {

template <std::size_t N>
using count_table = ordered_table<std::size_t, N>;

struct coverage {
  count_table<set_total> cjk_char_count;        // set key -> count, catalogue order
  count_table<block_total> unicode_char_count;  // block key -> count, catalogue order
};

// The key of the block whose range holds `code`, or nothing.
std::optional<std::string_view> uni_range_check(char_code code);

// The name of the list file of a set key: the key followed by "-han.txt".
std::string list_file_name(std::string_view set_key);

// The entries of a character-list file, in file order: its lines, split at LF,
// CRLF or a lone CR only, with nothing else trimmed. One U+FEFF at the very
// start of the file is a byte-order mark and dropped; any other U+FEFF stays.
// The file must be strict UTF-8.
// Throws file_error naming the file when it cannot be read or is not UTF-8.
std::vector<std::string> load_sample_file(const std::filesystem::path& file);

class character_lists;

// Reads the nine list files from `list_dir` (empty: the working directory) in
// catalogue order. Throws file_error for a list that cannot be read or is not
// UTF-8.
character_lists load_character_lists(const std::filesystem::path& list_dir = {});

// The nine character lists, loaded (`cjk_dict`). Only `load_character_lists`
// builds one, so a count never meets a table that was left empty.
class character_lists {
 public:
  // Bit i set: the set at position i of the catalogue holds `code` as a
  // one-character entry. Only codes inside a block are kept, since no other
  // code can count; 0 for any other code.
  std::uint16_t sets_holding(char_code code) const {
    return code < sets_of_.size() ? sets_of_[code] : 0;
  }
  // How many distinct codes the list of the set at position `set` holds
  // inside the blocks: the entries that can count. 0 for "gb18030".
  std::size_t entries(std::size_t set) const { return entries_.at(set); }

 private:
  friend character_lists load_character_lists(const std::filesystem::path& list_dir);
  character_lists() : sets_of_(last_block_code + 1) {}

  std::vector<std::uint16_t> sets_of_;
  std::array<std::size_t, set_total> entries_{};
};

// Counts each distinct code of `char_list` once in its block and in every set
// whose list holds it; codes outside the blocks are skipped. "gb18030" is the
// count of "basic" plus "ext-a". The nine list files are read from `list_dir`
// (empty: the working directory) in catalogue order before the first code is
// looked at. Counts are not capped at the catalogue's sizes.
// Throws file_error for a list that cannot be read, or whatever `char_list`
// throws; nothing is returned then.
coverage count_char(const code_source& char_list, const std::filesystem::path& list_dir = {});
coverage count_char(std::span<const char_code> char_list,
                    const std::filesystem::path& list_dir = {});

// The same count with lists loaded once, for counting many fonts.
coverage count_char(const code_source& char_list, const character_lists& cjk_dict);

}  // namespace korvasto
