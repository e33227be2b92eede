#include "core/sfnt/face_font.h"

#include <algorithm>
#include <set>
#include <utility>

#include "core/sfnt/big_endian.h"
#include "core/sfnt/sfnt_file.h"

namespace korvasto {

namespace {

void put16(std::vector<std::uint8_t>& out, std::uint64_t at, std::uint32_t value) {
  out[at] = static_cast<std::uint8_t>(value >> 8);
  out[at + 1] = static_cast<std::uint8_t>(value);
}

void put32(std::vector<std::uint8_t>& out, std::uint64_t at, std::uint32_t value) {
  put16(out, at, value >> 16);
  put16(out, at + 2, value & 0xFFFF);
}

// The OpenType checksum of `length` bytes from `at`, which lie in `out` and
// are followed by zeros up to a multiple of four.
std::uint32_t checksum(const std::vector<std::uint8_t>& out, std::uint64_t at,
                       std::uint64_t length) {
  std::uint32_t sum = 0;
  for (std::uint64_t i = 0; i < length; i += 4) sum += be32(out, at + i);
  return sum;
}

}  // namespace

std::vector<std::uint8_t> face_font(const sfnt_file& file, long face) {
  const auto places = file.tables(face);
  struct kept {
    std::uint32_t tag;
    std::vector<std::uint8_t> bytes;
  };
  std::vector<kept> tables;
  std::set<std::uint32_t> seen;
  std::uint64_t size = 12;
  for (const auto& place : places) {
    if (!seen.insert(place.tag).second) continue;
    if (place.transformed) {
      throw file.error(face,
                       "cannot be drawn by itself: WOFF2 stores its glyph outlines in a form "
                       "of its own, which the page does not unpack");
    }
    auto bytes = file.table(places, place.tag, face);
    if (!bytes) continue;
    size += 16 + (bytes->size() + 3) / 4 * 4;
    if (size > face_font_limit) {
      throw file.error(face, "cannot be drawn by itself: its tables make more than 256 MiB");
    }
    tables.push_back({place.tag, std::move(*bytes)});
  }
  if (tables.empty()) throw file.error(face, "cannot be drawn by itself: it holds no table");
  std::sort(tables.begin(), tables.end(),
            [](const kept& a, const kept& b) { return a.tag < b.tag; });

  const auto count = static_cast<std::uint32_t>(tables.size());
  const bool cff = seen.contains(tag("CFF ")) || seen.contains(tag("CFF2"));
  std::vector<std::uint8_t> out(static_cast<std::size_t>(size), 0);
  put32(out, 0, cff ? tag("OTTO") : 0x00010000);
  put16(out, 4, count);
  std::uint32_t power = 1, log2 = 0;
  while (power * 2 <= count) power *= 2, ++log2;
  put16(out, 6, power * 16);
  put16(out, 8, log2);
  put16(out, 10, count * 16 - power * 16);
  std::uint64_t at = 12 + 16 * std::uint64_t{count};
  std::uint64_t head_at = 0;
  for (std::uint32_t i = 0; i < count; ++i) {
    const auto& table = tables[i];
    std::copy(table.bytes.begin(), table.bytes.end(), out.begin() + static_cast<long>(at));
    const auto length = table.bytes.size();
    // The adjustment counts as zero in 'head's own checksum.
    if (table.tag == tag("head") && length >= 12) {
      head_at = at;
      put32(out, at + 8, 0);
    }
    const auto entry = 12 + 16 * std::uint64_t{i};
    put32(out, entry, table.tag);
    put32(out, entry + 4, checksum(out, at, length));
    put32(out, entry + 8, static_cast<std::uint32_t>(at));
    put32(out, entry + 12, static_cast<std::uint32_t>(length));
    at += (length + 3) / 4 * 4;
  }
  if (head_at) put32(out, head_at + 8, 0xB1B0AFBA - checksum(out, 0, out.size()));
  return out;
}

}  // namespace korvasto
