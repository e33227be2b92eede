// Differential fuzzing of the 'cmap' reader: the bytes are a font file, and
// the codes that font_import's reader covers must be the codes FreeType's own
// charmaps give, code for code. Any code one side has and the other lacks is
// a finding, reported with the code and the side that has it.
//
// The rules of the comparison, where the two differ by design:
// - Only fonts the reader accepts are compared. A file_error (no font, no
//   'cmap', a subtable that cannot be decoded, too many glyph look-ups, no
//   Unicode map) ends the input: a subtable FreeType refuses is refused by
//   the reader too, and then nothing is counted.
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
#include "core/cmap_records.h"
#include "core/file_error.h"
#include "core/freetype_handle.h"
#include "core/get_char.h"
#include "tests/fuzz/fuzz_check.h"
#include "tests/fuzz/woff_leak_pause.h"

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

// True when a Unicode format 4 subtable of the face's 'cmap' stores segments
// out of order or overlapping.
bool has_unsorted_format4(FT_Face face) {
  FT_ULong length = 0;
  if (FT_Load_Sfnt_Table(face, TTAG_cmap, 0, nullptr, &length) != 0) return false;
  std::vector<std::uint8_t> table(length);
  if (length == 0 || FT_Load_Sfnt_Table(face, TTAG_cmap, 0, table.data(), &length) != 0) {
    return false;
  }
  const auto records =
      korvasto::read_cmap_records([&](std::size_t at, std::span<std::uint8_t> out) {
        if (at > table.size() || table.size() - at < out.size()) return false;
        std::copy_n(table.begin() + static_cast<std::ptrdiff_t>(at), out.size(), out.begin());
        return true;
      });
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

// What FreeType's charmaps give, by the rules above.
codes freetype_codes(FT_Face face) {
  codes got(last_row_code + 1);
  for (FT_Int i = 0; i < face->num_charmaps; ++i) {
    const auto charmap = face->charmaps[i];
    const auto format = FT_Get_CMap_Format(charmap);
    if (format < 0 || format == 14) continue;  // Not from 'cmap', or variation sequences.
    const korvasto::cmap_record record{charmap->platform_id, charmap->encoding_id, 0, {}, {}};
    if (!korvasto::holds_unicode(record)) continue;
    FUZZ_CHECK(FT_Set_Charmap(face, charmap) == 0);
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
  const korvasto::fuzz::woff_leak_pause pause(korvasto::fuzz::is_woff(data, size));
  codes reader(last_row_code + 1);
  try {
    const auto font = korvasto::font_import(space.font);
    font([&](korvasto::code_run run) {
      FUZZ_CHECK(run.first <= run.last && run.last <= last_row_code);
      for (auto code = run.first; code <= run.last; ++code) reader[code] = true;
    });
  } catch (const korvasto::file_error&) {
    return 0;
  }

  FT_Library library = nullptr;
  FUZZ_CHECK(FT_Init_FreeType(&library) == 0);
  const korvasto::freetype_library library_owner(library);
  FT_Face face = nullptr;
  // The reader opened the same bytes, so FreeType must too.
  FUZZ_CHECK(FT_New_Memory_Face(library, data, static_cast<FT_Long>(size), 0, &face) == 0);
  const korvasto::freetype_face face_owner(face);
  compare(reader, freetype_codes(face), has_unsorted_format4(face));
  return 0;
}
