// Differential fuzzing of the 'cmap' reader: the bytes are a font file, and
// the codes that font_import's reader covers must be the codes FreeType's own
// charmaps give, code for code. Any code one side has and the other lacks is
// a finding, reported with the code and the side that has it.
//
// The rules of the comparison, where the two differ by design:
// - Only sfnt fonts are compared: FreeType also opens Windows FNT, BDF, PCF
//   and Type 1 fonts, which the reader does not read.
// - Only fonts both open are compared. The reader reads no table but 'cmap',
//   'maxp' and 'name', so it opens fonts that FreeType refuses for another
//   table ('hhea', 'hmtx', 'head', a garbled tag, a broken outline table).
//   FreeType opens fonts that the reader refuses only for their 'cmap' (no
//   'cmap', a subtable that cannot be decoded, too many glyph look-ups, no
//   Unicode map): a subtable FreeType drops fails the reader, and then
//   nothing is counted.
// - The glyph count: the reader takes maxp.numGlyphs (every 16-bit glyph
//   id when the font has no 'maxp'); FreeType the same for TrueType
//   outlines unless a short 'loca' cuts it, and the CFF or CFF2 table's
//   count for those outlines (glyph_count_agrees in
//   tests/support/freetype_oracle.h). The codes are compared where the
//   counts are equal.
// - A CFF or CFF2 font without a sound 'head' table: FreeType opens it but
//   builds no charmap from its 'cmap' at all; the reader, which needs no
//   'head', counts it. Such a font is not compared.
// - Both sides take the Unicode maps alone (platform 0; platform 3 with
//   encoding 0, 1 or 10) and pass over variation sequences (format 14).
// - Both sides leave out codes past the last block code, codes mapped to
//   glyph 0 and codes mapped to a glyph at or past the font's glyph count
//   (FT_Get_Next_Char skips those itself).
// - FreeType's side of each charmap is its walk, FT_Get_First_Char and
//   FT_Get_Next_Char, except:
//   - format 2: FT_Get_Char_Index over every code of 16 bits. The walk takes
//     a first byte inside subheader 0's range for a code of one byte, which
//     the format's rules (and the look-up) do not;
//   - format 4 with segments out of order or overlapping: the reader counts
//     every code that any segment maps, whatever the order; FreeType's walk
//     and look-up both assume sorted segments and find a part of them. Then
//     FreeType's codes need only be among the reader's.
#include <ft2build.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include FT_TRUETYPE_TAGS_H

#include "core/block_range.h"
#include "core/file_error.h"
#include "core/get_char.h"
#include "core/sfnt/cmap_records.h"
#include "tests/fuzz/fuzz_check.h"
#include "tests/support/freetype_oracle.h"

namespace {

namespace fs = std::filesystem;
using korvasto::char_code;
using korvasto::last_row_code;
using codes = std::vector<bool>;

struct workspace {
  fs::path font;
  workspace() {
    const fs::path base =
        fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
    font = base / ("korvasto-cmap-fuzzer-" + std::to_string(getpid()) + ".ttf");
  }
  ~workspace() {
    std::error_code ignored;
    fs::remove(font, ignored);
  }
};

std::uint32_t be16(const std::vector<std::uint8_t>& table, std::size_t at) {
  return at + 2 <= table.size() ? (table[at] << 8 | table[at + 1]) : 0;
}

// True when FreeType built no charmap from the face's 'cmap' because the
// face, a CFF or CFF2 font, has no 'head' it could load.
bool cff_without_head(FT_Face face) {
  FT_ULong length = 0;
  if (FT_Load_Sfnt_Table(face, TTAG_head, 0, nullptr, &length) == 0) return false;
  for (FT_Int i = 0; i < face->num_charmaps; ++i) {
    if (FT_Get_CMap_Format(face->charmaps[i]) >= 0) return false;
  }
  return FT_Load_Sfnt_Table(face, TTAG_CFF, 0, nullptr, &length) == 0 ||
         FT_Load_Sfnt_Table(face, TTAG_CFF2, 0, nullptr, &length) == 0;
}

// True when a Unicode format 4 subtable of the face's 'cmap' stores segments
// out of order or overlapping.
bool has_unsorted_format4(FT_Face face) {
  FT_ULong length = 0;
  if (FT_Load_Sfnt_Table(face, TTAG_cmap, 0, nullptr, &length) != 0) return false;
  std::vector<std::uint8_t> table(length);
  if (length == 0 || FT_Load_Sfnt_Table(face, TTAG_cmap, 0, table.data(), &length) != 0) {
    return false;
  }
  const auto records = korvasto::read_cmap_records(table);
  for (const auto& record : records) {
    if (!korvasto::holds_unicode(record) || record.format != 4) continue;
    const std::size_t at = record.offset;
    const std::size_t segments = be16(table, at + 6) / 2;
    for (std::size_t n = 1; n < segments; ++n) {
      const auto end_before = be16(table, at + 14 + 2 * (n - 1));
      const auto start = be16(table, at + 16 + 2 * segments + 2 * n);
      if (start <= end_before) return true;
    }
  }
  return false;
}

void compare(const codes& reader, const codes& freetype, bool freetype_may_lack) {
  for (char_code code = 0; code <= last_row_code; ++code) {
    if (reader[code] == freetype[code] || (freetype_may_lack && reader[code])) continue;
    std::fprintf(stderr, "U+%04X: only %s has it\n", static_cast<unsigned>(code),
                 reader[code] ? "the reader" : "FreeType");
    FUZZ_CHECK(reader[code] == freetype[code]);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const workspace space;
  {
    std::ofstream file(space.font, std::ios::binary);
    file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    file.close();
    FUZZ_CHECK(!file.fail());
  }
  const auto library = korvasto::testing::open_freetype();
  FUZZ_CHECK(library != nullptr);
  const auto face = korvasto::testing::open_face(library.get(), data, size, 0);
  codes reader(last_row_code + 1);
  std::uint32_t glyphs = 0x10000;
  try {
    const auto font = korvasto::font_import(space.font);
    font([&](korvasto::code_run run) {
      FUZZ_CHECK(run.first <= run.last && run.last <= last_row_code);
      for (auto code = run.first; code <= run.last; ++code) reader[code] = true;
    });
    if (const auto maxp = font.table("maxp"); maxp && maxp->size() >= 6) {
      glyphs = (*maxp)[4] << 8 | (*maxp)[5];
    }
  } catch (const korvasto::file_error& error) {
    // FreeType may open what the reader refuses only for its 'cmap'.
    if (face) FUZZ_CHECK(error.reason().find("'cmap'") != std::string::npos);
    return 0;
  }
  if (!face) return 0;
  FUZZ_CHECK(korvasto::testing::glyph_count_agrees(face.get(), glyphs));
  if (static_cast<long>(glyphs) != face->num_glyphs) return 0;
  if (cff_without_head(face.get())) return 0;
  const auto freetype = korvasto::testing::unicode_codes(face.get());
  FUZZ_CHECK(!freetype.empty());
  compare(reader, freetype, has_unsorted_format4(face.get()));
  return 0;
}
