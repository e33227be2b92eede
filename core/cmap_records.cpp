#include "core/cmap_records.h"

#include <array>

namespace korvasto {
namespace {

// Big-endian reads that answer nothing past the end of the data.
std::optional<std::uint32_t> read_be(const table_reader& table, std::size_t offset,
                                     std::size_t width) {
  std::array<std::uint8_t, 4> bytes{};
  if (!table(offset, std::span(bytes).first(width))) return std::nullopt;
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < width; ++i) value = (value << 8) | bytes[i];
  return value;
}

}  // namespace

std::vector<cmap_record> read_cmap_records(const table_reader& table) {
  std::vector<cmap_record> records;
  const auto count = read_be(table, 2, 2);
  if (!count) return records;
  for (std::size_t i = 0; i < *count; ++i) {
    const std::size_t at = 4 + 8 * i;
    const auto platform = read_be(table, at, 2);
    const auto encoding = read_be(table, at + 2, 2);
    const auto offset = read_be(table, at + 4, 4);
    if (!platform || !encoding || !offset) break;
    cmap_record record{static_cast<std::uint16_t>(*platform), static_cast<std::uint16_t>(*encoding),
                       *offset, std::nullopt, std::nullopt};
    // Offset 0 is the table's own header, no subtable.
    if (const auto format = *offset == 0 ? std::nullopt : read_be(table, *offset, 2)) {
      record.format = static_cast<std::uint16_t>(*format);
      auto& language = record.language;
      switch (*format) {
        case 0:
        case 2:
        case 4:
        case 6:
          language = read_be(table, std::size_t{*offset} + 4, 2);
          break;
        case 8:
        case 10:
        case 12:
        case 13:
          language = read_be(table, std::size_t{*offset} + 8, 4);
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

bool holds_unicode(const cmap_record& record) {
  return record.platform == 0 ||
         (record.platform == 3 &&
          (record.encoding == 0 || record.encoding == 1 || record.encoding == 10));
}

}  // namespace korvasto
