// Fields of a font's bytes, which are big-endian, read with a bound check
// each: every parser of the font reads through these.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace korvasto {

using font_span = std::span<const std::uint8_t>;

// True when `bytes` holds `count` bytes from `at` on.
constexpr bool holds(font_span bytes, std::uint64_t at, std::uint64_t count) {
  return at <= bytes.size() && bytes.size() - at >= count;
}

// The field at `at`; 0 where it would lie past the end. A parser checks what
// it reads first, so a 0 from past the end is never taken for data.
constexpr std::uint32_t be16(font_span bytes, std::uint64_t at) {
  if (!holds(bytes, at, 2)) return 0;
  return std::uint32_t{bytes[at]} << 8 | bytes[at + 1];
}
constexpr std::uint32_t be32(font_span bytes, std::uint64_t at) {
  if (!holds(bytes, at, 4)) return 0;
  return std::uint32_t{bytes[at]} << 24 | std::uint32_t{bytes[at + 1]} << 16 |
         std::uint32_t{bytes[at + 2]} << 8 | bytes[at + 3];
}
constexpr int be16_signed(font_span bytes, std::uint64_t at) {
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(be16(bytes, at)));
}

// A table tag as the number its four bytes make, e.g. tag("cmap"); 0 for
// any text but four bytes.
constexpr std::uint32_t tag(std::string_view name) {
  if (name.size() != 4) return 0;
  return std::uint32_t(std::uint8_t(name[0])) << 24 | std::uint32_t(std::uint8_t(name[1])) << 16 |
         std::uint32_t(std::uint8_t(name[2])) << 8 | std::uint8_t(name[3]);
}

}  // namespace korvasto
