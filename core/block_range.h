// The code-point ranges of the blocks (`unicode_range` for the catalogue's
// twelve, `block_rows` for all, in core/catalogue_data.h), as the block
// classifier holds them.
#pragma once

#include <algorithm>
#include <array>
#include <string_view>

#include "core/char_code.h"
#include "core/global_var.h"

namespace korvasto {

static_assert(same_keys(unicode_range, unicode_count), "unicode_range and unicode_count differ");

// No code above this lies in any of the catalogue's twelve blocks.
inline constexpr char_code last_block_code =
    std::max_element(unicode_range.begin(), unicode_range.end(),
                     [](const auto& a, const auto& b) { return a.last < b.last; }) -> last;

// No code above this lies in any block row, of the catalogue or later: no
// code above it can count.
inline constexpr char_code last_row_code =
    std::max_element(block_rows.begin(), block_rows.end(),
                     [](const auto& a, const auto& b) { return a.last < b.last; }) -> last;

}  // namespace korvasto
