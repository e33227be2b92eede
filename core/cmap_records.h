// The encoding records of a raw 'cmap' table, read independently of FreeType
// so that a subtable FreeType could not decode is noticed rather than lost.
#pragma once

#include <cstdint>
#include <functional>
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

// Fills `out` with the table's bytes from `offset` on; false when they are not
// all in the table.
using table_reader = std::function<bool(std::size_t offset, std::span<std::uint8_t> out)>;

// The records of the table in stored order; records that do not fit in the
// table are not there. Empty for a table shorter than its header.
std::vector<cmap_record> read_cmap_records(const table_reader& table);

// "subtable 3 (platform 3, encoding 1, format 4)", counted from 1.
std::string describe_subtable(std::size_t position, const cmap_record& record);

// Subtables whose codes are byte sequences of a legacy multi-byte CJK
// encoding (ShiftJIS, PRC, Big5, Wansung, Johab; their Macintosh
// counterparts) rather than code points.
bool is_legacy_cjk_encoding(const cmap_record& record);

}  // namespace korvasto
