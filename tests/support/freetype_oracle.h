// FreeType as the oracle that the font reader is compared with: a library and
// a face over bytes in memory, each released with its owner.
#pragma once

#include <ft2build.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include "core/block_range.h"
#include "core/sfnt/cmap_records.h"

namespace korvasto::testing {

struct freetype_library_free {
  void operator()(FT_Library library) const { FT_Done_FreeType(library); }
};
struct freetype_face_free {
  void operator()(FT_Face face) const { FT_Done_Face(face); }
};
using freetype_library = std::unique_ptr<FT_LibraryRec_, freetype_library_free>;
using freetype_face = std::unique_ptr<FT_FaceRec_, freetype_face_free>;

inline freetype_library open_freetype() {
  FT_Library library = nullptr;
  if (FT_Init_FreeType(&library) != 0) return nullptr;
  return freetype_library(library);
}

// Face `index` of the font in `bytes`, which must outlive it; nullptr when
// FreeType cannot open it, or opens it as no sfnt font (a Windows FNT, BDF,
// PCF or Type 1 font: formats the reader does not read). Index -1 opens
// nothing but tells num_faces.
inline freetype_face open_face(FT_Library library, const std::uint8_t* bytes, std::size_t size,
                               long index) {
  FT_Face face = nullptr;
  if (FT_New_Memory_Face(library, bytes, static_cast<FT_Long>(size), index, &face) != 0) {
    return nullptr;
  }
  freetype_face owner(face);
  if (index >= 0 && !FT_IS_SFNT(face)) return nullptr;
  return owner;
}

// Whether the reader's glyph count (maxp.numGlyphs, or 65,536 without
// 'maxp') is FreeType's, where the two are to agree. They differ by design
// for CFF and CFF2 outlines, whose count FreeType takes from the outline
// table, and where FreeType cuts a TrueType font's count to what a 'loca'
// shorter than 'maxp' says holds; the reader reads no 'loca' and keeps
// 'maxp''s count. Real fonts agree.
inline bool glyph_count_agrees(FT_Face face, long reader_count) {
  if (reader_count == face->num_glyphs) return true;
  FT_ULong length = 0;
  const auto has = [&](FT_ULong tag) {
    return FT_Load_Sfnt_Table(face, tag, 0, nullptr, &length) == 0;
  };
  if (has(FT_MAKE_TAG('C', 'F', 'F', ' ')) || has(FT_MAKE_TAG('C', 'F', 'F', '2'))) return true;
  return face->num_glyphs < reader_count && has(FT_MAKE_TAG('l', 'o', 'c', 'a'));
}

// The codes up to the last block code that FreeType's Unicode charmaps map
// to a glyph of the font, variation sequences left out: by FreeType's walk
// (FT_Get_First_Char, FT_Get_Next_Char), except for format 2, whose walk
// takes a first byte inside subheader 0's range for a code of one byte,
// which the format's rules do not: there FT_Get_Char_Index over every code
// of 16 bits. Empty when a charmap cannot be selected.
inline std::vector<bool> unicode_codes(FT_Face face) {
  std::vector<bool> got(last_row_code + 1);
  for (FT_Int i = 0; i < face->num_charmaps; ++i) {
    const auto charmap = face->charmaps[i];
    const auto format = FT_Get_CMap_Format(charmap);
    if (format < 0 || format == 14) continue;  // Not from 'cmap', or variation sequences.
    const cmap_record record{charmap->platform_id, charmap->encoding_id, 0, {}, {}};
    if (!holds_unicode(record)) continue;
    if (FT_Set_Charmap(face, charmap) != 0) return {};
    if (format == 2) {
      for (char_code code = 0; code <= 0xFFFF; ++code) {
        if (FT_Get_Char_Index(face, code) != 0) got[code] = true;
      }
      continue;
    }
    FT_UInt glyph = 0;
    for (auto code = FT_Get_First_Char(face, &glyph); glyph != 0 && code <= last_row_code;
         code = FT_Get_Next_Char(face, code, &glyph)) {
      got[code] = true;
    }
  }
  return got;
}

}  // namespace korvasto::testing
