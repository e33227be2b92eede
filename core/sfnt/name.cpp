#include "core/sfnt/name.h"

#include <algorithm>
#include <optional>

#include "core/sfnt/cmap_records.h"
#include "core/utf8.h"

namespace korvasto {
namespace {

constexpr std::uint32_t family = 1, subfamily = 2, typographic_family = 16,
                        typographic_subfamily = 17;

struct name_record {
  std::uint32_t platform, encoding, language, id;
  font_span text;
};

// The records whose text lies inside the table, in stored order.
std::vector<name_record> records_of(font_span table) {
  std::vector<name_record> records;
  if (!holds(table, 0, 6)) return records;
  const std::uint64_t count = be16(table, 2), strings = be16(table, 4);
  for (std::uint64_t i = 0; i < count && holds(table, 6 + 12 * i, 12); ++i) {
    const auto at = 6 + 12 * i;
    const std::uint64_t length = be16(table, at + 8), offset = strings + be16(table, at + 10);
    if (length == 0 || !holds(table, offset, length)) continue;
    records.push_back(
        {be16(table, at), be16(table, at + 2), be16(table, at + 4), be16(table, at + 6),
         table.subspan(static_cast<std::size_t>(offset), static_cast<std::size_t>(length))});
  }
  return records;
}

// Windows records in encodings 2 to 6 hold ShiftJIS, PRC, Big5, Wansung or
// Johab bytes; Macintosh records hold Macintosh script encodings.
bool is_unicode(const name_record& name) { return unicode_encoding(name.platform, name.encoding); }

// How well a record's language suits: US English best, then any English
// (the low ten bits of a Windows language ID give the language), then the
// rest.
int language_rank(const name_record& name) {
  if (name.platform != 3) return 2;
  if (name.language == 0x0409) return 0;
  return (name.language & 0x3FF) == 0x09 ? 1 : 2;
}

// The text of the best Unicode record with name ID `id`, or nothing.
std::optional<std::string> unicode_name(const std::vector<name_record>& records, std::uint32_t id) {
  std::optional<std::string> best;
  int best_rank = 3;
  for (const auto& name : records) {
    if (name.id != id || !is_unicode(name)) continue;
    const int rank = language_rank(name);
    if (rank >= best_rank) continue;
    best_rank = rank;
    best = utf8_from_utf16be(name.text);
  }
  return best;
}

// A Macintosh record's text: English (language 0) first, else Roman
// (encoding 0), with its bytes outside printable ASCII as '?'.
std::optional<std::string> macintosh_name(const std::vector<name_record>& records,
                                          std::uint32_t id) {
  const name_record* best = nullptr;
  for (const auto& name : records) {
    if (name.id != id || name.platform != 1) continue;
    if (name.language == 0) {
      best = &name;
    } else if (name.encoding == 0 && (!best || best->language != 0)) {
      best = &name;
    }
  }
  if (!best) return std::nullopt;
  std::string text;
  for (const auto byte : best->text) {
    if (byte == 0) break;
    text += byte < 32 || byte > 127 ? '?' : static_cast<char>(byte);
  }
  return text;
}

// The Macintosh stand-in for a part follows the typographic name before the
// plain one.
std::string part(const std::vector<name_record>& records, std::uint32_t typographic,
                 std::uint32_t plain) {
  if (auto name = unicode_name(records, typographic)) return *name;
  if (auto name = unicode_name(records, plain)) return *name;
  if (auto name = macintosh_name(records, typographic)) return *name;
  return macintosh_name(records, plain).value_or("");
}

bool names_face(std::uint32_t id) {
  return id == family || id == subfamily || id == typographic_family || id == typographic_subfamily;
}

}  // namespace

std::optional<std::vector<std::uint8_t>> read_name(const sfnt_face& face) {
  // Most fonts' records and names lie in their first few kilobytes: one read
  // mostly takes them all.
  constexpr std::uint64_t guess = 4096;
  auto bytes = face.part("name", 0, guess);
  if (!bytes || !holds(*bytes, 0, 6)) return bytes;
  const std::uint64_t count = be16(*bytes, 2), strings = be16(*bytes, 4);
  const auto records_end = 6 + 12 * count;
  if (records_end > bytes->size()) bytes = face.part("name", 0, records_end);
  std::uint64_t end = records_end;
  for (std::uint64_t i = 0; i < count && holds(*bytes, 6 + 12 * i, 12); ++i) {
    const auto at = 6 + 12 * i;
    if (!names_face(be16(*bytes, at + 6))) continue;
    end = std::max<std::uint64_t>(end, strings + be16(*bytes, at + 10) + be16(*bytes, at + 8));
  }
  return end <= bytes->size() ? bytes : face.part("name", 0, end);
}

std::string face_name_of(font_span name_table) {
  const auto records = records_of(name_table);
  std::string name = part(records, typographic_family, family);
  const std::string style = part(records, typographic_subfamily, subfamily);
  if (!style.empty()) {
    if (!name.empty()) name += ' ';
    name += style;
  }
  return name;
}

std::vector<std::string> family_names_of(font_span name_table) {
  const auto records = records_of(name_table);
  std::vector<std::string> names;
  for (const auto& name : records) {
    if (is_unicode(name) && (name.id == typographic_family || name.id == family)) {
      names.push_back(utf8_from_utf16be(name.text));
    }
  }
  if (auto name = macintosh_name(records, typographic_family)) {
    names.push_back(*name);
  } else if (auto plain = macintosh_name(records, family)) {
    names.push_back(*plain);
  }
  return names;
}

}  // namespace korvasto
