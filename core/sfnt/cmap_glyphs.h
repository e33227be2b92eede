// Which glyph a Unicode 'cmap' subtable maps each of its codes to, for the
// checks that look at the glyphs themselves (core/empty_glyphs.h). The
// counts never need this: they take the codes alone (cmap_subtable.h).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "core/char_code.h"
#include "core/sfnt/cmap_records.h"

namespace korvasto {

// Codes `first` to `last` mapped to glyph `glyph`, `glyph` + 1 and so on
// (`same`: all of them to `glyph`).
struct glyph_run {
  char_code first;
  char_code last;
  std::uint32_t glyph;
  bool same;
};

// The record whose subtable tells which glyph a character draws with: the
// Unicode subtable (holds_unicode) of the fullest format, format 12 before 13,
// 4, 10, 6 and 0, the first such record in stored order among those whose
// subtable is sound (`sound`, one per record). Nothing when the font has
// none of these formats (2 and 8 are not read for glyphs).
std::optional<std::size_t> glyph_subtable(const std::vector<cmap_record>& records,
                                          const std::vector<bool>& sound);

// Glyphs looked for, as one bit each: a run of glyphs is told to hold one or
// not by a word or two, with no search whose branches a walk over tens of
// thousands of runs would pay for.
class wanted_glyphs {
 public:
  explicit wanted_glyphs(const std::vector<std::uint32_t>& glyphs);
  bool empty() const { return bits_.empty(); }
  // True when one of glyphs `first` to `last` is wanted.
  bool any(std::uint32_t first, std::uint32_t last) const {
    const std::size_t a = first / 64, b = last / 64;
    for (auto w = a; w <= b && w < bits_.size(); ++w) {
      auto word = bits_[w];
      if (w == a) word &= ~std::uint64_t{0} << (first % 64);
      if (w == b) word &= ~std::uint64_t{0} >> (63 - last % 64);
      if (word != 0) return true;
    }
    return false;
  }

 private:
  std::vector<std::uint64_t> bits_;
};

// Hands `sink` the codes up to the last block code that the sound subtable at
// `offset` of `table` maps to glyphs 1 to `glyph_count` - 1, as glyph runs,
// those alone whose glyphs include one of `wanted`. Glyph-array lookups are
// bounded by `lookups` (decremented); false when they ran out, the runs then
// incomplete.
bool map_glyphs(std::span<const std::uint8_t> table, std::uint32_t offset,
                std::uint32_t glyph_count, const wanted_glyphs& wanted, std::uint64_t& lookups,
                const std::function<void(glyph_run)>& sink);

}  // namespace korvasto
