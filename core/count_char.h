// The coverage counter: sorts a font's character codes into the catalogue's
// blocks and, through the nine character-list files, into its sets.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/global_var.h"

namespace korvasto {

using char_code = std::uint32_t;

// Receives one character code.
using code_sink = std::function<void(char_code)>;

// A sequence of character codes, read once from front to back: calling it
// hands every code to the sink, in order. It may throw a file_error while it
// produces codes (a font subtable that cannot be decoded); that ends the count.
using code_source = std::function<void(const code_sink&)>;

template <std::size_t N>
using count_table = ordered_table<std::size_t, N>;

struct coverage {
  count_table<set_total> cjk_char_count;        // set key -> count, catalogue order
  count_table<block_total> unicode_char_count;  // block key -> count, catalogue order
};

// Block key -> first and last code point of the block, both inclusive.
struct block_range {
  std::string_view key;
  char_code first;
  char_code last;
};
inline constexpr std::array<block_range, block_total> unicode_range{{
    {"kangxi", 0x2F00, 0x2FDF},
    {"kangxi-sup", 0x2E80, 0x2EFF},
    {"basic", 0x4E00, 0x9FFF},
    {"ext-a", 0x3400, 0x4DBF},
    {"compat", 0xF900, 0xFAFF},
    {"ext-b", 0x20000, 0x2A6DF},
    {"ext-c", 0x2A700, 0x2B73F},
    {"ext-d", 0x2B740, 0x2B81F},
    {"ext-e", 0x2B820, 0x2CEAF},
    {"ext-f", 0x2CEB0, 0x2EBEF},
    {"compat-sup", 0x2F800, 0x2FA1F},
    {"ext-g", 0x30000, 0x3134F},
}};

// No code above this lies in any block.
inline constexpr char_code last_block_code = 0x3134F;

// The key of the block whose range holds `code`, or nothing.
std::optional<std::string_view> uni_range_check(char_code code);

// The name of the list file of a set key: the key followed by "-han.txt".
std::string list_file_name(std::string_view set_key);

// The entries of a character-list file, in file order: its lines, split at LF,
// CRLF or a lone CR only, with nothing else trimmed (a byte-order mark stays
// part of the first line). The file must be strict UTF-8.
// Throws file_error naming the file when it cannot be read or is not UTF-8.
std::vector<std::string> load_sample_file(const std::filesystem::path& file);

// The nine character lists, loaded: for every code point that can lie in a
// block, which sets' lists hold it as a one-character entry (bit i: the set at
// position i of the catalogue).
struct character_lists {
  std::vector<std::uint16_t> sets_of;
};

// Reads the nine list files from `list_dir` (empty: the working directory) in
// catalogue order. Throws file_error for a list that cannot be read or is not
// UTF-8.
character_lists load_character_lists(const std::filesystem::path& list_dir = {});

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
coverage count_char(const code_source& char_list, const character_lists& lists);

}  // namespace korvasto
