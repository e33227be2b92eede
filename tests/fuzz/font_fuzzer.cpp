// Fuzzes the font reader and the counter together: the bytes are a font file,
// read by font_import and counted by count_char over small fixed lists, its
// empty glyphs found by find_empty_chars (the 'loca', CFF and CFF2 readers). A
// file_error is the right answer to a bad font; any other exception, a crash,
// a sanitizer report or a count that disagrees with the codes read is a
// finding. So is a face count or a glyph count other than FreeType's, for a
// file FreeType opens, except where the two differ by design:
// - FreeType takes a collection to hold at least 32 bytes a member, the
//   reader 4 (each member's offset; members may share their tables): only
//   where FreeType gives a count is it compared.
// - The reader takes the glyph count from 'maxp'; FreeType cuts it to a
//   short 'loca', and takes CFF outlines' from their table
//   (glyph_count_agrees in tests/support/freetype_oracle.h).
// - The reader opens a file FreeType opens as an sfnt font unless it
//   refuses it for its 'cmap', since it reads no other table it needs.
#include <unistd.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "core/count_char.h"
#include "core/empty_glyphs.h"
#include "core/file_error.h"
#include "core/get_char.h"
#include "core/utf8.h"
#include "tests/fuzz/fuzz_check.h"
#include "tests/support/freetype_oracle.h"

namespace {

namespace fs = std::filesystem;
using korvasto::char_code;

// Codes in most blocks, at their edges and between them. List i leaves out
// code i, so that a count credited to the wrong set shows.
constexpr std::array<char_code, 12> list_codes{0x2E80, 0x2F00,  0x3400,  0x4DBF,  0x4E00,  0x9FFF,
                                               0xF900, 0x20000, 0x2A6DF, 0x2F800, 0x3134F, 0x41};

void write_bytes(const fs::path& path, const std::uint8_t* data, std::size_t size) {
  // A stream opens a path of any platform's kind; fopen takes only char.
  std::ofstream file(path, std::ios::binary);
  file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  file.close();
  FUZZ_CHECK(!file.fail());
}

// A private directory (one per process: libFuzzer may run several) with the
// lists, removed at exit.
struct workspace {
  fs::path dir;
  fs::path font;
  workspace() {
    const fs::path base =
        fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
    dir = base / ("korvasto-font-fuzzer-" + std::to_string(getpid()));
    fs::create_directories(dir);
    font = dir / "font.ttf";
    std::size_t skipped = 0;
    for (const auto key : korvasto::list_keys) {
      std::string text = "ab\n\n";  // Entries that are not one character count nothing.
      for (std::size_t i = 0; i < list_codes.size(); ++i) {
        if (i != skipped) text += korvasto::utf8_encode(list_codes[i]) + "\n";
      }
      ++skipped;
      const auto bytes = reinterpret_cast<const std::uint8_t*>(text.data());
      write_bytes(dir / korvasto::list_file_name(key), bytes, text.size());
    }
  }
  ~workspace() {
    std::error_code ignored;
    fs::remove_all(dir, ignored);
  }
};

const workspace& shared_workspace() {
  static const workspace space;
  return space;
}

// The counts that `codes` must give, worked out without the counter.
void check_counts(const korvasto::coverage& counts, const std::vector<bool>& codes) {
  std::size_t in_blocks = 0;
  for (std::size_t b = 0; b < korvasto::block_rows.size(); ++b) {
    const auto& range = korvasto::block_rows[b];
    std::size_t expected = 0;
    for (char_code c = range.first; c <= range.last; ++c) expected += codes[c];
    FUZZ_CHECK(counts.unicode_char_count[b].second == expected);
    in_blocks += expected;
  }
  std::size_t list = 0;
  for (std::size_t s = 0; s < korvasto::cjk_count.size(); ++s) {
    const auto key = korvasto::cjk_count[s].first;
    const auto count = counts.cjk_char_count[s].second;
    if (key == "gb18030") {
      FUZZ_CHECK(count ==
                 counts.unicode_char_count[2].second + counts.unicode_char_count[3].second);
      continue;
    }
    std::size_t expected = 0;
    for (std::size_t i = 0; i < list_codes.size(); ++i) {
      if (i != list && korvasto::uni_range_check(list_codes[i])) expected += codes[list_codes[i]];
    }
    FUZZ_CHECK(count == expected);
    ++list;
  }
  FUZZ_CHECK(in_blocks <= korvasto::last_row_code + 1);
}

void read_and_count(const korvasto::font_char_list& font, const fs::path& lists) {
  (void)font.face_name();
  std::vector<bool> codes(korvasto::last_row_code + 1);
  font([&](char_code code) {
    FUZZ_CHECK(code <= korvasto::last_row_code);
    codes[code] = true;
  });
  // The second reading goes through the file again and must agree.
  check_counts(korvasto::count_char(font, lists), codes);
  // A character mapped to an empty glyph is one the count covers, each once.
  const auto empty = korvasto::find_empty_chars(font);
  for (std::size_t i = 0; i < empty.codes.size(); ++i) {
    FUZZ_CHECK(empty.codes[i] <= korvasto::last_row_code && codes[empty.codes[i]]);
    FUZZ_CHECK(i == 0 || empty.codes[i - 1] < empty.codes[i]);
  }
  FUZZ_CHECK(empty.not_checked.empty() || empty.codes.empty());
}

// The reader's face count and glyph count against FreeType's.
void compare_with_freetype(const std::uint8_t* data, std::size_t size,
                           const korvasto::font_char_list& font) {
  const auto library = korvasto::testing::open_freetype();
  FUZZ_CHECK(library != nullptr);
  if (const auto counted = korvasto::testing::open_face(library.get(), data, size, -1); counted) {
    FUZZ_CHECK(font.face_count() == counted->num_faces);
  }
  const auto face = korvasto::testing::open_face(library.get(), data, size, 0);
  if (!face) return;
  const auto maxp = font.table("maxp");
  const long glyphs = maxp && maxp->size() >= 6 ? (*maxp)[4] << 8 | (*maxp)[5] : 0x10000;
  FUZZ_CHECK(korvasto::testing::glyph_count_agrees(face.get(), glyphs));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto& space = shared_workspace();
  write_bytes(space.font, data, size);
  std::optional<korvasto::font_char_list> font;
  try {
    font = korvasto::font_import(space.font);
  } catch (const korvasto::file_error& error) {
    FUZZ_CHECK(error.file() == korvasto::path_text(space.font));
    if (error.reason().find("'cmap'") == std::string::npos) {
      const auto library = korvasto::testing::open_freetype();
      FUZZ_CHECK(!korvasto::testing::open_face(library.get(), data, size, 0));
    }
    return 0;
  }
  compare_with_freetype(data, size, *font);
  try {
    const long faces = font->face_count();
    FUZZ_CHECK(faces >= 1);
    read_and_count(*font, space.dir);
    // A second member of a collection goes through the face-index path.
    if (faces > 1) read_and_count(korvasto::font_import_face(space.font, 1), space.dir);
  } catch (const korvasto::file_error& error) {
    FUZZ_CHECK(error.file() == korvasto::path_text(space.font));
  }
  return 0;
}
