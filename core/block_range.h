// The code-point range of each of the catalogue's twelve blocks, as the block
// classifier holds them.
#pragma once

#include <algorithm>
#include <array>
#include <string_view>

#include "core/char_code.h"
#include "core/global_var.h"

namespace korvasto {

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
static_assert(same_keys(unicode_range, unicode_count), "unicode_range and unicode_count differ");

// No code above this lies in any block.
inline constexpr char_code last_block_code =
    std::max_element(unicode_range.begin(), unicode_range.end(),
                     [](const auto& a, const auto& b) { return a.last < b.last; }) -> last;

}  // namespace korvasto
