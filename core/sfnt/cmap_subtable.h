// One subtable of a raw 'cmap' table: checked against the table's bytes
// before any use, then read as runs of the codes it maps.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "core/char_code.h"
#include "core/code_bits.h"

namespace korvasto {

using table_bytes = std::span<const std::uint8_t>;  // as font_span

// True when the subtable at `offset` of the 'cmap' table `table` can be
// decoded: its format is one of 0, 2, 4, 6, 8, 10, 12, 13 and 14, and every
// length, count and offset in it keeps its reads inside the table. These are
// the checks FreeType makes by default, so the two refuse the same subtables.
// Offset 0 (the table's own header) and one that leaves no room for a format
// never hold a sound subtable.
bool subtable_is_sound(table_bytes table, std::uint32_t offset);

// What decoding may cost and what it counts as a glyph.
struct decode_limits {
  // Glyphs 1 to glyph_count - 1 are the font's; glyph 0 is the missing glyph.
  std::uint32_t glyph_count;
  // Glyph ids that may still be read from glyph arrays, over all subtables.
  std::uint64_t lookups_left;
};

// Appends to `runs` the codes up to the last block code that the sound
// subtable at `offset` maps to one of the font's glyphs, in any order; runs
// may overlap. Codes in `known` need not be looked up and may be left out.
// Segments of format 4 count in whatever order they are stored. Variation
// sequences (format 14) map no single codes and give nothing.
// False, with `runs` incomplete, when `limits.lookups_left` ran out.
bool decode_subtable(table_bytes table, std::uint32_t offset, const code_bits& known,
                     decode_limits& limits, std::vector<code_run>& runs);

// For a sound subtable of a group format (8, 12 or 13) at `offset`: hands
// `sink` the codes of decode_subtable, as they are read, in ascending runs
// that neither overlap nor touch (its groups are checked to ascend), so
// that a large font's runs need not be held. False, and nothing handed on,
// for any other format.
bool decode_groups(table_bytes table, std::uint32_t offset, const decode_limits& limits,
                   const std::function<void(code_run)>& sink);

// Sorts `runs` and joins those that overlap or touch, so that each code is in
// at most one run and the runs ascend.
void join_runs(std::vector<code_run>& runs);

}  // namespace korvasto
