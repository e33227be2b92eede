#include "core/subtable_match.h"

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include FT_TRUETYPE_TABLES_H
#include FT_TRUETYPE_TAGS_H

#include "core/freetype_handle.h"

namespace korvasto {
namespace {

// The records FreeType tries to decode at all: it passes over an offset of 0
// (the table's own header), one that leaves no room for a format, and a
// format it has no decoder for.
bool freetype_tries(const cmap_record& record) {
  if (record.offset == 0 || !record.format) return false;
  switch (*record.format) {
    case 0:
    case 2:
    case 4:
    case 6:
    case 8:
    case 10:
    case 12:
    case 13:
    case 14:
      return true;
    default:
      return false;
  }
}

bool same_subtable(const cmap_record& record, FT_CharMap charmap) {
  return charmap->platform_id == record.platform && charmap->encoding_id == record.encoding &&
         FT_Get_CMap_Format(charmap) == *record.format &&
         (!record.language || FT_Get_CMap_Language_ID(charmap) == *record.language);
}

// The charmaps made from 'cmap' records, in order; FreeType adds charmaps of
// its own (from glyph names) after them, which report no format.
std::vector<FT_CharMap> decoded_charmaps(FT_Face face) {
  std::vector<FT_CharMap> decoded;
  for (FT_Int i = 0; i < face->num_charmaps; ++i) {
    if (FT_Get_CMap_Format(face->charmaps[i]) >= 0) decoded.push_back(face->charmaps[i]);
  }
  return decoded;
}

// Positions of the records that the decoded charmaps stand for, matched as
// early as possible (or as late, from the back); nothing when they do not
// all match.
std::optional<std::vector<std::size_t>> embed(const std::vector<cmap_record>& records,
                                              const std::vector<FT_CharMap>& decoded,
                                              bool from_back) {
  std::vector<std::size_t> at(decoded.size());
  std::size_t matched = 0;
  for (std::size_t step = 0; step < records.size() && matched < decoded.size(); ++step) {
    const auto r = from_back ? records.size() - 1 - step : step;
    const auto d = from_back ? decoded.size() - 1 - matched : matched;
    if (freetype_tries(records[r]) && same_subtable(records[r], decoded[d])) {
      at[d] = r;
      ++matched;
    }
  }
  if (matched < decoded.size()) return std::nullopt;
  return at;
}

std::optional<std::vector<std::uint8_t>> load_table(FT_Face face, FT_ULong tag) {
  FT_ULong length = 0;
  if (FT_Load_Sfnt_Table(face, tag, 0, nullptr, &length) != 0) return std::nullopt;
  std::vector<std::uint8_t> data(length);
  if (length > 0 && FT_Load_Sfnt_Table(face, tag, 0, data.data(), &length) != 0) {
    return std::nullopt;
  }
  return data;
}

void put16(std::vector<std::uint8_t>& out, std::uint32_t value) {
  out.push_back(static_cast<std::uint8_t>(value >> 8));
  out.push_back(static_cast<std::uint8_t>(value));
}
void put32(std::vector<std::uint8_t>& out, std::uint32_t value) {
  put16(out, value >> 16);
  put16(out, value);
}

// A font of the face's 'head' and 'maxp', an empty 'loca' and a 'cmap' whose records are the
// face's, renumbered: record i has platform 0 and encoding i. The face's
// whole table follows the new records unchanged, so each subtable keeps its
// bytes and its distance to the table's end, which is all FreeType's checks
// look at besides the glyph count in 'maxp'.
std::optional<std::vector<std::uint8_t>> marked_font(FT_Face face,
                                                     const std::vector<cmap_record>& records) {
  const auto cmap = load_table(face, TTAG_cmap);
  const auto head = load_table(face, TTAG_head);
  const auto maxp = load_table(face, TTAG_maxp);
  if (!cmap || !head || !maxp) return std::nullopt;
  const std::size_t shift = 4 + 8 * records.size();
  if (cmap->size() + shift > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
  std::vector<std::uint8_t> marked;
  put16(marked, 0);
  put16(marked, static_cast<std::uint32_t>(records.size()));
  for (std::size_t i = 0; i < records.size(); ++i) {
    put16(marked, 0);
    put16(marked, static_cast<std::uint32_t>(i));
    // A record FreeType does not try keeps an offset it will not try either.
    put32(marked,
          freetype_tries(records[i]) ? static_cast<std::uint32_t>(records[i].offset + shift) : 0);
  }
  marked.insert(marked.end(), cmap->begin(), cmap->end());

  // Tables sorted by tag. A 'true' font needs no 'hhea'; a 'loca' without a
  // 'glyf' gives no glyphs.
  const std::vector<std::uint8_t> loca(4, 0);
  const std::vector<std::pair<const char*, const std::vector<std::uint8_t>*>> tables{
      {"cmap", &marked}, {"head", &*head}, {"loca", &loca}, {"maxp", &*maxp}};
  std::vector<std::uint8_t> font;
  put32(font, 0x74727565);  // 'true'
  put16(font, static_cast<std::uint32_t>(tables.size()));
  for (int i = 0; i < 3; ++i) put16(font, 0);
  std::size_t offset = 12 + 16 * tables.size();
  for (const auto& [tag, data] : tables) {
    font.insert(font.end(), tag, tag + 4);
    put32(font, 0);
    put32(font, static_cast<std::uint32_t>(offset));
    put32(font, static_cast<std::uint32_t>(data->size()));
    offset += (data->size() + 3) & ~std::size_t{3};
  }
  for (const auto& [tag, data] : tables) {
    font.insert(font.end(), data->begin(), data->end());
    font.resize((font.size() + 3) & ~std::size_t{3}, 0);
  }
  return font;
}

// Which records FreeType decodes, asked of FreeType itself through the
// marked font; nothing when that font cannot be made or opened.
std::optional<std::vector<bool>> records_decoded(FT_Library library, FT_Face face,
                                                 const std::vector<cmap_record>& records) {
  const auto font = marked_font(face, records);
  if (!font) return std::nullopt;
  FT_Face marked = nullptr;
  if (FT_New_Memory_Face(library, font->data(), static_cast<FT_Long>(font->size()), 0, &marked)) {
    return std::nullopt;
  }
  const freetype_face closer(marked);
  std::vector<bool> decoded(records.size());
  for (const auto charmap : decoded_charmaps(marked)) {
    if (charmap->platform_id == 0 && charmap->encoding_id < decoded.size()) {
      decoded[charmap->encoding_id] = true;
    }
  }
  return decoded;
}

}  // namespace

std::vector<FT_CharMap> match_charmaps(FT_Library library, FT_Face face,
                                       const std::vector<cmap_record>& records) {
  const auto decoded = decoded_charmaps(face);
  auto at = embed(records, decoded, false);
  // Matching from the front and from the back agree only when one pairing
  // is possible; otherwise a dropped record looked like the next kept one.
  if (!at || at != embed(records, decoded, true)) {
    if (const auto kept = records_decoded(library, face, records)) {
      std::vector<std::size_t> exact;
      for (std::size_t r = 0; r < records.size(); ++r) {
        if ((*kept)[r]) exact.push_back(r);
      }
      if (exact.size() == decoded.size()) at = exact;
    }
  }
  std::vector<FT_CharMap> charmaps(records.size(), nullptr);
  if (at) {
    for (std::size_t d = 0; d < decoded.size(); ++d) charmaps[(*at)[d]] = decoded[d];
  }
  return charmaps;
}

}  // namespace korvasto
