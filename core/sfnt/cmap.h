// The subtables of a raw 'cmap' table: each checked against the table's
// bytes before any use, then walked for the codes it maps, alone (for the
// counts) or with their glyphs (for the checks that look at the glyphs). One
// type per format does all three, reached through one switch, so that the
// codes a count gives and those whose glyphs are looked at never differ.
// The caller says which codes it can use (decode_limits::last_code): the
// reader hands out runs of codes and glyph ids, and knows no set or block.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "core/char_code.h"
#include "core/sfnt/cmap_records.h"
#include "core/sfnt/sfnt_face.h"

namespace korvasto {

using table_bytes = std::span<const std::uint8_t>;  // as font_span

// The face's 'cmap' table as far as its records and subtables reach, by what
// they say of their lengths (format 4's by its glyph arrays): every check
// and decoding below gives on these bytes what it gives on the whole table.
// A table of up to 1 MiB, as every real font's is, is read whole; a larger
// one only so far, so that padding after the subtables is not read (in a
// WOFF file, not unpacked). A table larger than table_limit is refused, as
// a whole read refuses it. Nothing when the face has no 'cmap'. Throws
// file_error as sfnt_face::table does.
std::optional<std::vector<std::uint8_t>> read_cmap(const sfnt_face& face);

// True when the subtable at `offset` of the 'cmap' table `table` can be
// decoded: its format is one of 0, 2, 4, 6, 8, 10, 12, 13 and 14, and every
// length, count and offset in it keeps its reads inside the table. These are
// the checks FreeType makes by default, so the two refuse the same subtables.
// Offset 0 (the table's own header) and one that leaves no room for a format
// never hold a sound subtable.
bool subtable_is_sound(table_bytes table, std::uint32_t offset);

// What decoding may cost, what it counts as a glyph, and how far the caller
// reads.
struct decode_limits {
  // Glyphs 1 to glyph_count - 1 are the font's; glyph 0 is the missing glyph.
  std::uint32_t glyph_count;
  // Glyph ids that may still be read from glyph arrays, over all subtables.
  std::uint64_t lookups_left;
  // Codes past it are not read; below 0xFFFFFFFF.
  char_code last_code;
};

// Codes the caller has already, which a subtable need not look up.
class known_codes {
 public:
  virtual ~known_codes() = default;
  // The first code from `code` on, and before `stop`, that is not known;
  // `stop` when there is none.
  virtual char_code next_unknown(char_code code, char_code stop) const = 0;
};

// Appends to `runs` the codes up to `limits.last_code` that the sound
// subtable at `offset` maps to one of the font's glyphs, in any order; runs
// may overlap. Codes in `known` (when given) need not be looked up and may be
// left out. Segments of format 4 count in whatever order they are stored.
// Variation sequences (format 14) map no single codes and give nothing; a
// 16-bit format (0, 2, 4, 6) gives no code past U+FFFF.
// False, with `runs` incomplete, when `limits.lookups_left` ran out.
bool decode_subtable(table_bytes table, std::uint32_t offset, const known_codes* known,
                     decode_limits& limits, std::vector<code_run>& runs);

// For a sound subtable of a group format (8, 12 or 13) at `offset`: hands
// `sink` the codes of decode_subtable, as they are read, in ascending runs
// that neither overlap nor touch (its groups are checked to ascend), so
// that a large font's runs need not be held. False, and nothing handed on,
// for any other format.
bool decode_groups(table_bytes table, std::uint32_t offset, const decode_limits& limits,
                   const std::function<void(code_run)>& sink);

// Codes `first` to `last` mapped to glyph `glyph`, `glyph` + 1 and so on
// (`same`: all of them to `glyph`).
struct glyph_run {
  char_code first;
  char_code last;
  std::uint32_t glyph;
  bool same;
};

// The record whose subtable tells which glyph a character draws with: the
// Unicode subtable (holds_unicode) of the fullest format, format 12 before
// 13, 8, 4, 10, 6, 2 and 0, the first such record in stored order among
// those whose subtable is sound (`sound`, one per record). Nothing when the
// font has none of these formats.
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

// Hands `sink` the codes of decode_subtable for the sound subtable at
// `offset`, as glyph runs, those alone whose glyphs include one of `wanted`.
// Bounded by `limits.lookups_left` as decode_subtable is; false when it ran
// out, the runs then incomplete.
bool map_glyphs(table_bytes table, std::uint32_t offset, decode_limits& limits,
                const wanted_glyphs& wanted, const std::function<void(glyph_run)>& sink);

}  // namespace korvasto
