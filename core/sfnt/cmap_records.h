// The encoding records of a raw 'cmap' table, each with the format of the
// subtable it points at, so that a subtable that cannot be decoded is noticed
// rather than lost.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace korvasto {

struct cmap_record {
  std::uint16_t platform = 0;
  std::uint16_t encoding = 0;
  std::uint32_t offset = 0;
  // Nothing when the offset points past the table, or is 0.
  std::optional<std::uint16_t> format;
  // The subtable's language field; nothing where the format has none.
  std::optional<std::uint32_t> language;
};

// The records of the table in stored order; records that do not fit in the
// table are not there. Empty for a table shorter than its header.
std::vector<cmap_record> read_cmap_records(std::span<const std::uint8_t> table);

// "subtable 3 (platform 3, encoding 1, format 4)", counted from 1.
std::string describe_subtable(std::size_t position, const cmap_record& record);

// Subtables whose codes are Unicode code points: platform 0 (Unicode), and
// platform 3 (Windows) with encoding 1 (BMP), 10 (full repertoire) or 0
// (Symbol, whose codes lie at U+F020-F0FF). The codes of any other subtable
// belong to another character set (a Macintosh script, a legacy multi-byte
// CJK encoding such as ShiftJIS or Big5, a custom encoding) and are no code
// points. The same platforms and encodings mark the Unicode records of 'name'.
bool unicode_encoding(std::uint32_t platform, std::uint32_t encoding);
bool holds_unicode(const cmap_record& record);

}  // namespace korvasto
