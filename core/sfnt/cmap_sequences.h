// The variation sequences of a raw 'cmap' table: its subtable of format 14,
// which maps a character followed by a variation selector (U+FE00-FE0F,
// U+E0100-E01EF) to a glyph of its own, or marks the pair as drawn with the
// character's default glyph. The counts read none of it: a sequence is no
// character, so a subtable that is not sound costs the count nothing and is
// only reported.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/char_code.h"
#include "core/sfnt/cmap_records.h"

namespace korvasto {

struct variation_sequence {
  char_code base = 0;
  char_code selector = 0;
  // The glyph of a non-default sequence; nothing for a default one, which
  // draws the base's own glyph.
  std::optional<std::uint32_t> glyph;
};

struct variation_sequences {
  // Ascending by base, then by selector, each pair once.
  std::vector<variation_sequence> sequences;
  // Why the subtable is not sound ("its length ... runs past the table's
  // end"), else empty.
  std::string not_read;
};

// The Unicode record of format 14 (platform 0, encoding 5; else the first
// Unicode record of format 14), or nothing when the table has none.
std::optional<std::size_t> sequence_subtable(const std::vector<cmap_record>& records);

// Why the format-14 subtable at `offset` of `table` is not sound (the
// reasons of variation_sequences::not_read), or nothing when it is: every
// record, range and mapping lies inside the subtable, and the subtable
// inside the table.
std::optional<std::string> sequences_fault(std::span<const std::uint8_t> table,
                                           std::uint32_t offset);

// Hands `sink` the sequences of the sound subtable at `offset` in stored
// order, as read_variation_sequences keeps them but neither sorted nor made
// unique: what a count needs, for the cost of reading the bytes once.
void walk_variation_sequences(std::span<const std::uint8_t> table, std::uint32_t offset,
                              std::uint32_t glyph_count, char_code last_base,
                              const std::function<void(const variation_sequence&)>& sink);

// Reads the format-14 subtable at `offset` of the 'cmap' table `table`: every
// default and non-default sequence whose base is at most `last_base`, the
// non-default ones only where they map to one of the font's glyphs (1 to
// `glyph_count` - 1). Where a pair is given twice, the default sequence wins,
// as a shaper looks it up first. Every record, range and mapping is checked
// to lie inside the subtable, and the subtable inside the table, before any
// is read; one that does not leaves `sequences` empty and says why in
// `not_read`. The work is bounded by the subtable's bytes (a range of four
// bytes gives at most 256 sequences).
variation_sequences read_variation_sequences(std::span<const std::uint8_t> table,
                                             std::uint32_t offset, std::uint32_t glyph_count,
                                             char_code last_base);

}  // namespace korvasto
