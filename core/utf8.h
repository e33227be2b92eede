#pragma once

#include <cstddef>
#include <string_view>

namespace korvasto {

// The length of the well-formed UTF-8 sequence that `text` starts with, or 0
// when it starts with none (an overlong form, a surrogate, a value above
// U+10FFFF, a stray or missing continuation byte, or empty text).
std::size_t utf8_sequence_length(std::string_view text);

}  // namespace korvasto
