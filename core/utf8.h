#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace korvasto {

// What a byte starts in well-formed UTF-8: how many continuation bytes
// follow, and the range the first of them must lie in (the others lie in
// 80..BF). This rules out overlong forms, surrogates and values above
// U+10FFFF. Nothing for a byte that cannot start a character.
struct utf8_lead {
  int continuation;
  unsigned char low;
  unsigned char high;
};
std::optional<utf8_lead> utf8_lead_byte(unsigned char byte);

// The length of the well-formed UTF-8 sequence that `text` starts with, or 0
// when it starts with none (an overlong form, a surrogate, a value above
// U+10FFFF, a stray or missing continuation byte, or empty text).
std::size_t utf8_sequence_length(std::string_view text);

// The code point of `text` when it is made of exactly one character, or
// nothing. `text` must be valid UTF-8.
std::optional<std::uint32_t> single_code_point(std::string_view text);

// The UTF-8 form of a code point up to U+10FFFF (surrogates are not checked).
std::string utf8_encode(std::uint32_t code);

// UTF-16BE text as UTF-8, surrogate pairs joined. A lone surrogate and an odd
// last byte become U+FFFD.
std::string utf8_from_utf16be(std::span<const std::uint8_t> text);

}  // namespace korvasto
