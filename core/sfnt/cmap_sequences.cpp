#include "core/sfnt/cmap_sequences.h"

#include <algorithm>
#include <tuple>

#include "core/sfnt/big_endian.h"

namespace korvasto {
namespace {

constexpr std::uint64_t header_size = 10;  // format, length, numVarSelectorRecords
constexpr std::uint64_t record_size = 11;  // varSelector (24 bits), two offsets
constexpr std::uint64_t range_size = 4;    // startUnicodeValue (24 bits), additionalCount
constexpr std::uint64_t mapping_size = 5;  // unicodeValue (24 bits), glyphID

std::uint32_t be24(font_span bytes, std::uint64_t at) {
  if (!holds(bytes, at, 3)) return 0;
  return std::uint32_t{bytes[at]} << 16 | std::uint32_t{bytes[at + 1]} << 8 | bytes[at + 2];
}

// Why the array of `count` items of `size` bytes, after a 4-byte count at
// `at` of `sub`, does not fit in it; empty when it fits.
std::string array_fault(font_span sub, std::uint64_t at, std::uint64_t size, const char* what) {
  if (!holds(sub, at, 4)) return std::string(what) + " lies past the subtable's end";
  const std::uint64_t count = be32(sub, at);
  if ((sub.size() - at - 4) / size < count) {
    return std::string(what) + " of " + std::to_string(count) +
           " entries runs past the subtable's end";
  }
  return {};
}

}  // namespace

std::optional<std::size_t> sequence_subtable(const std::vector<cmap_record>& records) {
  std::optional<std::size_t> found;
  for (std::size_t i = 0; i < records.size(); ++i) {
    if (records[i].format != 14 || !holds_unicode(records[i])) continue;
    if (records[i].platform == 0 && records[i].encoding == 5) return i;
    if (!found) found = i;
  }
  return found;
}

std::optional<std::string> sequences_fault(std::span<const std::uint8_t> table,
                                           std::uint32_t offset) {
  if (!holds(table, offset, header_size) || be16(table, offset) != 14) {
    return "the subtable's header lies past the table's end";
  }
  const std::uint64_t length = be32(table, offset + 2);
  if (length < header_size || !holds(table, offset, length)) {
    return "its length (" + std::to_string(length) + " bytes) runs past the table's end";
  }
  const font_span sub = table.subspan(offset, length);
  const std::uint64_t records = be32(sub, 6);
  if ((length - header_size) / record_size < records) {
    return "its " + std::to_string(records) + " selector records run past its end";
  }
  for (std::uint64_t r = 0; r < records; ++r) {
    const auto at = header_size + r * record_size;
    const std::uint64_t defaults = be32(sub, at + 3), others = be32(sub, at + 7);
    auto fault =
        defaults == 0 ? std::string() : array_fault(sub, defaults, range_size, "a default table");
    if (fault.empty() && others != 0) {
      fault = array_fault(sub, others, mapping_size, "a glyph table");
    }
    if (!fault.empty()) return fault + " (selector record " + std::to_string(r + 1) + ")";
  }
  return std::nullopt;
}

void walk_variation_sequences(std::span<const std::uint8_t> table, std::uint32_t offset,
                              std::uint32_t glyph_count, char_code last_base,
                              const std::function<void(const variation_sequence&)>& sink) {
  const font_span sub = table.subspan(offset, be32(table, offset + 2));
  const std::uint64_t records = be32(sub, 6);
  for (std::uint64_t r = 0; r < records; ++r) {
    const auto at = header_size + r * record_size;
    const char_code selector = be24(sub, at);
    if (const std::uint64_t defaults = be32(sub, at + 3)) {
      const std::uint64_t ranges = be32(sub, defaults);
      for (std::uint64_t i = 0; i < ranges; ++i) {
        const auto range = defaults + 4 + i * range_size;
        const std::uint64_t first = be24(sub, range), last = first + sub[range + 3];
        for (auto base = first; base <= std::min<std::uint64_t>(last, last_base); ++base) {
          sink({static_cast<char_code>(base), selector, std::nullopt});
        }
      }
    }
    if (const std::uint64_t others = be32(sub, at + 7)) {
      const std::uint64_t mappings = be32(sub, others);
      for (std::uint64_t i = 0; i < mappings; ++i) {
        const auto mapping = others + 4 + i * mapping_size;
        const auto base = be24(sub, mapping);
        const auto glyph = be16(sub, mapping + 3);
        if (base > last_base || glyph == 0 || glyph >= glyph_count) continue;
        sink({base, selector, glyph});
      }
    }
  }
}

variation_sequences read_variation_sequences(std::span<const std::uint8_t> table,
                                             std::uint32_t offset, std::uint32_t glyph_count,
                                             char_code last_base) {
  variation_sequences out;
  if (auto fault = sequences_fault(table, offset)) {
    out.not_read = std::move(*fault);
    return out;
  }
  auto& kept = out.sequences;
  walk_variation_sequences(table, offset, glyph_count, last_base,
                           [&](const variation_sequence& s) { kept.push_back(s); });
  // A default sequence sorts before a non-default one of the same pair.
  const auto key = [](const variation_sequence& s) {
    return std::tuple(s.base, s.selector, s.glyph.has_value());
  };
  std::sort(kept.begin(), kept.end(),
            [&](const auto& a, const auto& b) { return key(a) < key(b); });
  kept.erase(std::unique(kept.begin(), kept.end(),
                         [](const auto& a, const auto& b) {
                           return a.base == b.base && a.selector == b.selector;
                         }),
             kept.end());
  return out;
}

}  // namespace korvasto
