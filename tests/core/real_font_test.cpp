#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <vector>

#include "core/count_char.h"
#include "core/get_char.h"
#include "core/list_file.h"
#include "core/missing_char.h"
#include "tests/support/font_builder.h"
#ifndef _WIN32
#include "tests/support/freetype_oracle.h"
#endif
#include "tests/support/list_files.h"

namespace korvasto {
namespace {

// Debian's fonts-droid-fallback. The expected block counts were taken with
// fontTools, independently of FreeType: the union of the codes of every
// non-legacy subtable whose glyph is not .notdef, per block:
//   /usr/bin/python3 tests/core/independent_block_counts.py FONT
const std::filesystem::path droid = "/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf";

TEST(RealFont, DroidSansFallbackBlocksMatchAnIndependentCount) {
  if (!std::filesystem::exists(droid)) GTEST_SKIP() << droid << " missing (fonts-droid-fallback)";
  const auto dir = testing::fresh_directory("real-font-lists");
  testing::write_lists(dir, "中\n");
  const auto counts = count_char(font_import(droid), dir);
  // The twelve of the catalogue, then Extensions H to J, CJK Symbols and
  // Punctuation, Halfwidth and Fullwidth Forms, Bopomofo, Bopomofo Extended.
  const std::array<std::size_t, block_row_total> expected{0, 0, 20902, 6582, 302, 0,  0,   0,  0, 0,
                                                          0, 0, 0,     0,    0,   36, 164, 37, 0};
  for (std::size_t i = 0; i < block_row_total; ++i) {
    EXPECT_EQ(counts.unicode_char_count[i].second, expected[i]) << block_rows[i].key;
  }
  EXPECT_EQ(*lookup(counts.cjk_char_count, "gb18030"), 20902u + 6582u);
  EXPECT_EQ(*lookup(counts.cjk_char_count, "gbk"), 1u);
}

// For every set and block, what the count counts and what --missing lists
// make up exactly the entries that can count, with the shipped lists and
// with entries that cannot count added to every one of them: characters
// outside the blocks (U+2FFFD lies between two blocks and the font lacks it),
// a repeat and a two-character line.
TEST(RealFont, CountPlusMissingIsTheEntriesForEveryKey) {
  if (!std::filesystem::exists(droid)) GTEST_SKIP() << droid << " missing (fonts-droid-fallback)";
  const auto dir = testing::fresh_directory("real-font-invariant");
  std::map<std::string_view, std::size_t> shipped_entries;
  for (const auto key : list_keys) {
    const auto shipped = std::filesystem::path(KORVASTO_LISTS) / list_file_name(key);
    shipped_entries[key] = load_sample_file(shipped).size();
    std::ifstream in(shipped, std::ios::binary);
    const std::string text(std::istreambuf_iterator<char>(in), {});
    testing::write_file(
        dir / list_file_name(key),
        text + "〇\nA\n\U0002FFFD\n" + text.substr(0, text.find('\n') + 1) + "中国\n");
  }
  const auto cjk_dict = load_character_lists(dir);
  const auto font = font_import(droid);
  const auto counts = count_char(font, cjk_dict);
  const auto check = [&](std::string_view key, std::size_t count) {
    const auto entries = countable_entries(key, cjk_dict);
    EXPECT_EQ(count + missing_char(font, key, cjk_dict).size(), entries) << key;
    return entries;
  };
  for (const auto& [key, count] : counts.cjk_char_count) {
    const auto entries = check(key, count);
    if (has_list(key)) {
      // A set that counts every code keeps U+2FFFD as well: a font may map
      // it. Its shipped lists hold 〇 and A already.
      const bool all_codes = set_rows[row_position(set_rows, key)].all_codes;
      EXPECT_EQ(entries, shipped_entries[key] + (all_codes ? 1 : 0)) << key;
    }
  }
  for (const auto& [key, count] : counts.unicode_char_count) {
    EXPECT_EQ(check(key, count), block_rows[row_position(block_rows, key)].size) << key;
  }
}

#ifndef _WIN32
// Every real font the suite and its benchmarks use, where installed, and
// the WOFF2 file of the test data: the reader gives FreeType's face count,
// glyph count and covered codes, face by face.
TEST(RealFont, EveryFaceReadsAsFreeTypeReadsIt) {
  std::vector<std::filesystem::path> fonts{std::filesystem::path(KORVASTO_TEST_DATA) /
                                           "tiny.woff2"};
  for (const auto* folder : {"/usr/share/fonts/truetype", "/usr/share/fonts/opentype"}) {
    std::error_code ec;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder, ec)) {
      const auto extension = entry.path().extension();
      if (entry.is_regular_file() &&
          (extension == ".ttf" || extension == ".otf" || extension == ".ttc")) {
        fonts.push_back(entry.path());
      }
    }
  }
  const auto library = testing::open_freetype();
  ASSERT_TRUE(library);
  for (const auto& path : fonts) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    const auto counted = testing::open_face(library.get(), bytes.data(), bytes.size(), -1);
    ASSERT_TRUE(counted) << path;
    const font_file file(path);
    ASSERT_EQ(file.face_count(), counted->num_faces) << path;
    for (long i = 0; i < file.face_count(); ++i) {
      const auto face = testing::open_face(library.get(), bytes.data(), bytes.size(), i);
      ASSERT_TRUE(face) << path << ", face " << i;
      const auto font = file.face(i);
      const auto maxp = font.table("maxp");
      ASSERT_TRUE(maxp && maxp->size() >= 6) << path;
      // Real fonts give the same count either way, CFF outlines included.
      EXPECT_EQ((*maxp)[4] << 8 | (*maxp)[5], face->num_glyphs) << path << ", face " << i;
      std::vector<bool> codes(last_row_code + 1);
      font([&](code_run run) {
        for (auto code = run.first; code <= run.last; ++code) codes[code] = true;
      });
      EXPECT_TRUE(codes == testing::unicode_codes(face.get())) << path << ", face " << i;
    }
  }
}
#endif

}  // namespace
}  // namespace korvasto
