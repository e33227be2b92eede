#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace korvasto {

// The length of the well-formed UTF-8 sequence that `text` starts with, or 0
// when it starts with none (an overlong form, a surrogate, a value above
// U+10FFFF, a stray or missing continuation byte, or empty text).
std::size_t utf8_sequence_length(std::string_view text);

// The UTF-8 form of a code point up to U+10FFFF (surrogates are not checked).
std::string utf8_encode(std::uint32_t code);

}  // namespace korvasto
