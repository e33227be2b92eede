#include <gtest/gtest.h>

#include "core/count_char.h"
#include "core/get_char.h"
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

}  // namespace
}  // namespace korvasto
