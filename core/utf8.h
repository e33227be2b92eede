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
constexpr std::optional<utf8_lead> utf8_lead_byte(unsigned char byte) {
  if (byte < 0x80) return utf8_lead{0, 0x80, 0xBF};
  if (byte >= 0xC2 && byte <= 0xDF) return utf8_lead{1, 0x80, 0xBF};
  if (byte == 0xE0) return utf8_lead{2, 0xA0, 0xBF};
  if (byte == 0xED) return utf8_lead{2, 0x80, 0x9F};
  if (byte >= 0xE1 && byte <= 0xEF) return utf8_lead{2, 0x80, 0xBF};
  if (byte == 0xF0) return utf8_lead{3, 0x90, 0xBF};
  if (byte >= 0xF1 && byte <= 0xF3) return utf8_lead{3, 0x80, 0xBF};
  if (byte == 0xF4) return utf8_lead{3, 0x80, 0x8F};
  return std::nullopt;
}

// The length of the well-formed UTF-8 sequence that `text` starts with, or 0
// when it starts with none (an overlong form, a surrogate, a value above
// U+10FFFF, a stray or missing continuation byte, or empty text).
std::size_t utf8_sequence_length(std::string_view text);

// The code point of `text` when it is made of exactly one character, or
// nothing. `text` must be valid UTF-8.
constexpr std::optional<std::uint32_t> single_code_point(std::string_view text) {
  if (text.empty()) return std::nullopt;
  const auto byte = [&](std::size_t i) { return static_cast<std::uint32_t>(text[i]) & 0xFF; };
  const auto lead = byte(0);
  const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
  if (text.size() != length) return std::nullopt;
  switch (length) {
    case 1:
      return lead;
    case 2:
      return (lead & 0x1F) << 6 | (byte(1) & 0x3F);
    case 3:
      return (lead & 0x0F) << 12 | (byte(1) & 0x3F) << 6 | (byte(2) & 0x3F);
    default:
      return (lead & 0x07) << 18 | (byte(1) & 0x3F) << 12 | (byte(2) & 0x3F) << 6 |
             (byte(3) & 0x3F);
  }
}

// The UTF-8 form of a code point up to U+10FFFF (surrogates are not checked).
std::string utf8_encode(std::uint32_t code);

// UTF-16BE text as UTF-8, surrogate pairs joined. A lone surrogate and an odd
// last byte become U+FFFD.
std::string utf8_from_utf16be(std::span<const std::uint8_t> text);

}  // namespace korvasto
