#include "core/face_name.h"

#include <optional>
#include <span>
#include FT_SFNT_NAMES_H
#include FT_TRUETYPE_IDS_H

#include "core/utf8.h"

namespace korvasto {
namespace {

// Windows records in encodings 2 to 6 hold ShiftJIS, PRC, Big5, Wansung or
// Johab bytes; Macintosh records hold Macintosh script encodings.
bool is_unicode(const FT_SfntName& name) {
  if (name.platform_id == TT_PLATFORM_APPLE_UNICODE) return true;
  return name.platform_id == TT_PLATFORM_MICROSOFT &&
         (name.encoding_id == TT_MS_ID_SYMBOL_CS || name.encoding_id == TT_MS_ID_UNICODE_CS ||
          name.encoding_id == TT_MS_ID_UCS_4);
}

// How well a record's language suits: US English best, then any English
// (the low ten bits of a Windows language ID give the language), then the
// rest.
int language_rank(const FT_SfntName& name) {
  if (name.platform_id != TT_PLATFORM_MICROSOFT) return 2;
  if (name.language_id == TT_MS_LANGID_ENGLISH_UNITED_STATES) return 0;
  return (name.language_id & 0x3FF) == 0x09 ? 1 : 2;
}

// A Unicode record's text as UTF-8. FreeType has checked that the string
// lies inside the table.
std::string record_text(const FT_SfntName& name) {
  return utf8_from_utf16be(
      std::span<const std::uint8_t>(name.string, name.string ? name.string_len : FT_UInt{0}));
}

// The text of the best Unicode record with name ID `id`, or nothing.
std::optional<std::string> unicode_name(FT_Face face, FT_UShort id) {
  std::optional<std::string> best;
  int best_rank = 3;
  const FT_UInt count = FT_Get_Sfnt_Name_Count(face);
  for (FT_UInt i = 0; i < count; ++i) {
    FT_SfntName name{};
    if (FT_Get_Sfnt_Name(face, i, &name) != 0 || name.name_id != id || !is_unicode(name)) continue;
    const int rank = language_rank(name);
    if (rank >= best_rank) continue;
    best_rank = rank;
    best = record_text(name);
  }
  return best;
}

std::string part(FT_Face face, FT_UShort typographic, FT_UShort plain, const char* ascii) {
  if (auto name = unicode_name(face, typographic)) return *name;
  if (auto name = unicode_name(face, plain)) return *name;
  return ascii ? ascii : "";
}

}  // namespace

std::string face_name_of(FT_Face face) {
  std::string name =
      part(face, TT_NAME_ID_TYPOGRAPHIC_FAMILY, TT_NAME_ID_FONT_FAMILY, face->family_name);
  const std::string style =
      part(face, TT_NAME_ID_TYPOGRAPHIC_SUBFAMILY, TT_NAME_ID_FONT_SUBFAMILY, face->style_name);
  if (!style.empty()) {
    if (!name.empty()) name += ' ';
    name += style;
  }
  return name;
}

std::vector<std::string> family_names_of(FT_Face face) {
  std::vector<std::string> names;
  const FT_UInt count = FT_Get_Sfnt_Name_Count(face);
  for (FT_UInt i = 0; i < count; ++i) {
    FT_SfntName name{};
    if (FT_Get_Sfnt_Name(face, i, &name) != 0 || !is_unicode(name) ||
        (name.name_id != TT_NAME_ID_TYPOGRAPHIC_FAMILY && name.name_id != TT_NAME_ID_FONT_FAMILY)) {
      continue;
    }
    names.push_back(record_text(name));
  }
  if (face->family_name) names.emplace_back(face->family_name);
  return names;
}

}  // namespace korvasto
