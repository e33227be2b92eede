#include "core/sfnt/cmap_records.h"

#include "core/sfnt/big_endian.h"

namespace korvasto {

std::vector<cmap_record> read_cmap_records(font_span table) {
  std::vector<cmap_record> records;
  if (!holds(table, 0, 4)) return records;
  const auto count = be16(table, 2);
  for (std::uint64_t i = 0; i < count && holds(table, 4 + 8 * i, 8); ++i) {
    const auto at = 4 + 8 * i;
    cmap_record record{static_cast<std::uint16_t>(be16(table, at)),
                       static_cast<std::uint16_t>(be16(table, at + 2)), be32(table, at + 4),
                       std::nullopt, std::nullopt};
    const std::uint64_t offset = record.offset;
    // Offset 0 is the table's own header, no subtable.
    if (offset != 0 && holds(table, offset, 2)) {
      const auto format = static_cast<std::uint16_t>(be16(table, offset));
      record.format = format;
      switch (format) {
        case 0:
        case 2:
        case 4:
        case 6:
          if (holds(table, offset + 4, 2)) record.language = be16(table, offset + 4);
          break;
        case 8:
        case 10:
        case 12:
        case 13:
          if (holds(table, offset + 8, 4)) record.language = be32(table, offset + 8);
          break;
        default:
          break;
      }
    }
    records.push_back(record);
  }
  return records;
}

std::string describe_subtable(std::size_t position, const cmap_record& record) {
  std::string text = "'cmap' subtable " + std::to_string(position) + " (platform " +
                     std::to_string(record.platform) + ", encoding " +
                     std::to_string(record.encoding);
  if (record.format) text += ", format " + std::to_string(*record.format);
  return text + ")";
}

bool unicode_encoding(std::uint32_t platform, std::uint32_t encoding) {
  return platform == 0 || (platform == 3 && (encoding == 0 || encoding == 1 || encoding == 10));
}

bool holds_unicode(const cmap_record& record) {
  return unicode_encoding(record.platform, record.encoding);
}

}  // namespace korvasto
