#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>

#include "core/count_char.h"
#include "core/get_char.h"
#include "core/list_file.h"
#include "core/missing_char.h"
#include "tests/support/font_builder.h"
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
  const std::array<std::size_t, block_total> expected{0, 0, 20902, 6582, 302, 0, 0, 0, 0, 0, 0, 0};
  for (std::size_t i = 0; i < block_total; ++i) {
    EXPECT_EQ(counts.unicode_char_count[i].second, expected[i]) << unicode_count[i].first;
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
      EXPECT_EQ(entries, shipped_entries[key]) << key;
    }
  }
  for (const auto& [key, count] : counts.unicode_char_count) {
    EXPECT_EQ(check(key, count), block_rows[row_position(block_rows, key)].size) << key;
  }
}

}  // namespace
}  // namespace korvasto
