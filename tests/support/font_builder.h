// Tiny fonts built in memory for the tests: just the tables FreeType needs to
// open an sfnt, and a 'cmap' made of whatever subtables a test asks for.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace korvasto::testing {

using bytes = std::vector<std::uint8_t>;

struct cmap_entry {
  std::uint16_t platform;
  std::uint16_t encoding;
  bytes subtable;  // Empty: the record's offset points past the table.
  // The position of an earlier entry whose subtable this record points at
  // too; `subtable` is then unused.
  std::optional<std::size_t> shares = std::nullopt;
};

// Code -> glyph pairs; codes ascending (format4 stores its segments in the
// order given, so a test can store them out of order).
using code_map = std::vector<std::pair<std::uint32_t, std::uint16_t>>;

struct group {
  std::uint32_t first;
  std::uint32_t last;
  std::uint32_t glyph;
};

bytes format0(const code_map& codes, std::uint16_t language = 0);
bytes format4(const code_map& codes, std::uint16_t language = 0);
// Codes below 0x100 are codes of one byte; any other is a code of two bytes.
bytes format2(const code_map& codes);
// Consecutive codes from `first` on, one glyph each (0: not mapped).
bytes format6(std::uint16_t first, const std::vector<std::uint16_t>& glyphs);
bytes format8(const std::vector<group>& groups);
bytes format10(std::uint32_t first, const std::vector<std::uint16_t>& glyphs);
bytes format12(const std::vector<group>& groups);
bytes format13(const std::vector<group>& groups);
// A variation-sequence subtable: default variants of `bases` under U+FE00.
bytes format14(const std::vector<std::uint32_t>& bases);

bytes cmap_table(const std::vector<cmap_entry>& entries);

struct table {
  std::string tag;
  bytes data;
};

// A TrueType font holding `tables` plus head, maxp, hhea, hmtx, loca and glyf for
// `glyph_count` glyphs (those that `tables` does not give itself). Its 'loca'
// gives each glyph an outline of 16 bytes: none is empty.
bytes font_with(std::vector<table> tables, std::uint16_t glyph_count = 64);
bytes font_with_cmap(const std::vector<cmap_entry>& entries, std::uint16_t glyph_count = 64);

// A 'name' table naming the family and style (ASCII), for the Windows platform.
bytes name_table(const std::string& family, const std::string& style);

// A font of family `family` (style Regular) whose one subtable, Windows
// full repertoire in format 12, maps `groups`.
bytes named_font(const std::string& family, const std::vector<group>& groups);

struct name_entry {
  std::uint16_t platform;
  std::uint16_t encoding;
  std::uint16_t language;
  std::uint16_t name_id;
  std::u16string text;  // Stored as UTF-16BE, whatever the platform.
};
bytes name_table(const std::vector<name_entry>& entries);

// The same font as a WOFF file, its tables stored uncompressed.
bytes woff(const bytes& font);

// A collection ('ttcf') of the given fonts, in order.
bytes collection(const std::vector<bytes>& fonts);

// A collection of `members` members that all are one copy of `font`, padded
// to the 32 bytes a member that FreeType asks of a collection.
bytes shared_collection(const bytes& font, std::size_t members);

// A collection whose members all share the tables of the sfnt font `font`
// (its 'CFF ' or 'glyf' among them), each with the 'cmap' given for it, or
// the font's own where none is given.
bytes collection_sharing(const bytes& font, const std::vector<std::optional<bytes>>& cmaps);

void write_file(const std::filesystem::path& path, const bytes& data);
void write_file(const std::filesystem::path& path, const std::string& text);

// A fresh empty directory under the system's temporary directory, of this
// process alone; it is removed when the process ends.
std::filesystem::path fresh_directory(const std::string& name);

}  // namespace korvasto::testing
