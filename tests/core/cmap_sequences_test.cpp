#include "core/sfnt/cmap_sequences.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace korvasto {
namespace {

using bytes = std::vector<std::uint8_t>;

void put(bytes& out, std::uint64_t value, int size) {
  for (int i = size - 1; i >= 0; --i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

struct selector_record {
  std::uint32_t selector;
  std::vector<std::pair<std::uint32_t, std::uint8_t>> ranges;     // start, additional
  std::vector<std::pair<std::uint32_t, std::uint16_t>> mappings;  // base, glyph
};

// A 'cmap' table of one format-14 subtable at offset 12, its default and
// glyph tables after the records.
bytes cmap_with(const std::vector<selector_record>& records) {
  bytes sub;
  put(sub, 14, 2);
  put(sub, 0, 4);
  put(sub, records.size(), 4);
  bytes tables;
  const std::uint64_t first = 10 + 11 * records.size();
  for (const auto& r : records) {
    put(sub, r.selector, 3);
    put(sub, r.ranges.empty() ? 0 : first + tables.size(), 4);
    if (!r.ranges.empty()) {
      put(tables, r.ranges.size(), 4);
      for (const auto& [start, more] : r.ranges) put(tables, start, 3), put(tables, more, 1);
    }
    put(sub, r.mappings.empty() ? 0 : first + tables.size(), 4);
    if (!r.mappings.empty()) {
      put(tables, r.mappings.size(), 4);
      for (const auto& [base, glyph] : r.mappings) put(tables, base, 3), put(tables, glyph, 2);
    }
  }
  sub.insert(sub.end(), tables.begin(), tables.end());
  for (int i = 0; i < 4; ++i) sub[2 + i] = static_cast<std::uint8_t>(sub.size() >> (8 * (3 - i)));
  bytes table;
  put(table, 0, 2);
  put(table, 1, 2);
  put(table, 0, 2);
  put(table, 5, 2);
  put(table, 12, 4);
  table.insert(table.end(), sub.begin(), sub.end());
  return table;
}

std::string listed(const variation_sequences& read) {
  std::string out;
  for (const auto& s : read.sequences) {
    out += std::to_string(s.base) + "+" + std::to_string(s.selector) + "=" +
           (s.glyph ? std::to_string(*s.glyph) : "d") + " ";
  }
  return out + read.not_read;
}

TEST(VariationSequences, DefaultAndGlyphSequencesAscendEachPairOnce) {
  const auto table = cmap_with({
      {0xFE01, {{20, 2}}, {{21, 9}, {30, 7}}},     // 21 is default already
      {0xFE00, {}, {{30, 5}, {31, 0}, {32, 64}}},  // glyphs 0 and 64 are none
  });
  EXPECT_EQ(listed(read_variation_sequences(table, 12, 64, 0x10FFFF)),
            "20+65025=d 21+65025=d 22+65025=d 30+65024=5 30+65025=7 ");
  // Bases past the last the caller uses are not kept.
  EXPECT_EQ(listed(read_variation_sequences(table, 12, 64, 21)), "20+65025=d 21+65025=d ");
}

// Each subtable is refused whole, with the reason, and nothing is kept.
TEST(VariationSequences, UnsoundSubtablesGiveNothingAndSayWhy) {
  const auto good = cmap_with({{0xFE00, {{20, 0}}, {{30, 5}}}});
  struct bad {
    const char* name;
    std::size_t at;  // a 32-bit field of the subtable, from its start
    std::uint32_t value;
    const char* reason;
  } cases[] = {
      {"length past the table", 2, 0xFFFFFFFF, "its length (4294967295 bytes) runs past"},
      {"length short of the header", 2, 4, "its length (4 bytes)"},
      {"records past the end", 6, 0xFFFFFFFF, "its 4294967295 selector records run past"},
      {"default table past the end", 13, 0x7FFFFFFF, "a default table lies past"},
      {"default ranges past the end", 21, 0xFFFFFFFF, "a default table of 4294967295 entries"},
      {"mappings past the end", 29, 0x10000, "a glyph table of 65536 entries"},
  };
  for (const auto& c : cases) {
    auto table = good;
    for (int i = 0; i < 4; ++i)
      table[12 + c.at + i] = static_cast<std::uint8_t>(c.value >> (8 * (3 - i)));
    const auto read = read_variation_sequences(table, 12, 64, 0x10FFFF);
    EXPECT_TRUE(read.sequences.empty()) << c.name;
    EXPECT_NE(read.not_read.find(c.reason), std::string::npos) << c.name << ": " << read.not_read;
  }
  EXPECT_FALSE(read_variation_sequences(good, 12, 64, 0x10FFFF).not_read.size());
  EXPECT_FALSE(read_variation_sequences(good, 400, 64, 0x10FFFF).not_read.empty());
}

TEST(VariationSequences, TheUnicodeRecordOfFormat14IsTaken) {
  std::vector<cmap_record> records{{3, 1, 12, 4, {}}, {3, 10, 20, 14, {}}, {0, 5, 40, 14, {}}};
  EXPECT_EQ(sequence_subtable(records), 2u);
  records.pop_back();
  EXPECT_EQ(sequence_subtable(records), 1u);
  records.pop_back();
  EXPECT_FALSE(sequence_subtable(records));
}

}  // namespace
}  // namespace korvasto
