#include "core/utf8.h"

namespace korvasto {

std::size_t utf8_sequence_length(std::string_view text) {
  if (text.empty()) return 0;
  const auto lead = utf8_lead_byte(static_cast<unsigned char>(text[0]));
  if (!lead || text.size() <= static_cast<std::size_t>(lead->continuation)) return 0;
  unsigned char low = lead->low, high = lead->high;
  for (int i = 1; i <= lead->continuation; ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte < low || byte > high) return 0;
    low = 0x80;
    high = 0xBF;
  }
  return static_cast<std::size_t>(lead->continuation) + 1;
}

std::string utf8_encode(std::uint32_t code) {
  std::string out;
  const auto byte = [&](std::uint32_t value) { out.push_back(static_cast<char>(value)); };
  if (code < 0x80) {
    byte(code);
  } else if (code < 0x800) {
    byte(0xC0 | (code >> 6));
    byte(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    byte(0xE0 | (code >> 12));
    byte(0x80 | ((code >> 6) & 0x3F));
    byte(0x80 | (code & 0x3F));
  } else {
    byte(0xF0 | (code >> 18));
    byte(0x80 | ((code >> 12) & 0x3F));
    byte(0x80 | ((code >> 6) & 0x3F));
    byte(0x80 | (code & 0x3F));
  }
  return out;
}

std::string utf8_from_utf16be(std::span<const std::uint8_t> text) {
  constexpr std::uint32_t replacement = 0xFFFD;
  std::string out;
  std::size_t i = 0;
  const auto unit = [&](std::size_t at) -> std::uint32_t { return (text[at] << 8) | text[at + 1]; };
  for (; i + 1 < text.size(); i += 2) {
    const auto first = unit(i);
    if (first >= 0xD800 && first <= 0xDBFF && i + 3 < text.size()) {
      const auto second = unit(i + 2);
      if (second >= 0xDC00 && second <= 0xDFFF) {
        out += utf8_encode(0x10000 + ((first - 0xD800) << 10) + (second - 0xDC00));
        i += 2;
        continue;
      }
    }
    out += utf8_encode(first >= 0xD800 && first <= 0xDFFF ? replacement : first);
  }
  if (i < text.size()) out += utf8_encode(replacement);
  return out;
}

}  // namespace korvasto
