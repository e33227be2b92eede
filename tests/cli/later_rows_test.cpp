// korvasto-cli and the rows that joined the catalogue's: GB 18030-2022's
// levels, those of the 通用规范汉字表, the Hong Kong, Taiwan and Adobe rows,
// the blocks Unicode added after 13.0 and those Chinese text needs besides Han.
#include <gtest/gtest.h>

#include <map>

#include "core/global_var.h"
#include "tests/support/cli_output.h"
#include "tests/support/cli_runner.h"
#include "tests/support/font_builder.h"
#include "tests/support/list_files.h"

namespace korvasto {
namespace {

namespace fs = std::filesystem;

const fs::path droid = "/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf";

// What --missing lists for every later key makes up, with the count, the
// entries that can count; level 2 on a real font lacks the 196 characters of
// Extensions B to E that it adds to level 1, and every missing line is one
// character.
TEST(LaterRows, MissingOfEachLaterKeyOnARealFont) {
  if (!fs::exists(droid)) GTEST_SKIP() << droid << " missing (fonts-droid-fallback)";
  const auto dir = testing::fresh_directory("cli-later-real");
  const auto json = testing::run_cli(dir, {"--lists", KORVASTO_LISTS, "--json", droid.string()});
  ASSERT_EQ(json.exit_code, 0) << json.err;
  std::size_t later = 0;
  for (const auto& set : set_rows) {
    if (set.catalogue) continue;
    ++later;
    const auto missing = testing::run_cli(
        dir, {"--lists", KORVASTO_LISTS, "--missing", std::string(set.key), droid.string()});
    ASSERT_EQ(missing.exit_code, 0) << missing.err;
    const auto row = testing::json_row_of(json.out, set.key).value_or(testing::json_row{});
    EXPECT_EQ(row.count + testing::lines_of(missing.out).size(), row.entries) << set.key;
    EXPECT_EQ(row.entries, set.size) << set.key;
    if (set.key == "gb18030-2022-2") {
      // Droid Sans Fallback has nothing beyond the BMP.
      std::size_t beyond = 0;
      for (const auto& line : testing::lines_of(missing.out)) {
        ASSERT_TRUE(line.size() == 3 || line.size() == 4) << line;
        beyond += line.size() == 4;
      }
      EXPECT_EQ(beyond, 196u);
    }
  }
  // Counted with fontTools (tests/core/independent_block_counts.py): the
  // font has nothing beyond the BMP, and of the blocks besides Han it has
  // most of the punctuation, fullwidth forms and bopomofo.
  const std::map<std::string_view, std::size_t> block_counts{
      {"ext-h", 0},       {"ext-i", 0},     {"ext-j", 0},       {"cjk-symbols", 36},
      {"fullwidth", 164}, {"bopomofo", 37}, {"bopomofo-ext", 0}};
  for (const auto& block : block_rows) {
    if (block.catalogue) continue;
    ++later;
    const auto row = testing::json_row_of(json.out, block.key).value_or(testing::json_row{});
    EXPECT_EQ(row.count, block_counts.at(block.key)) << block.key;
    EXPECT_EQ(row.entries, block.size) << block.key;
  }
  EXPECT_EQ(later, 11u + block_counts.size());
}

// A catalogue block that counts above its size with code points Unicode
// assigned after 13.0 is named in a note; one whose extra code points are
// still unassigned is not.
TEST(LaterRows, NoteNamesCountsAboveTheSizeFromLaterAssignments) {
  const auto dir = testing::fresh_directory("cli-later-note");
  testing::write_lists(dir, "中\n");
  testing::code_map codes;
  for (std::uint32_t code = 0x4E00; code <= 0x9FFF; ++code) {
    codes.push_back({code, static_cast<std::uint16_t>(1 + code % 60)});
  }
  for (std::uint32_t code = 0x2F00; code <= 0x2FDF; ++code) codes.push_back({code, 1});
  testing::write_file(dir / "all.ttf", testing::font_with_cmap({{3, 1, testing::format4(codes)}}));
  const auto text = testing::run_cli(dir, {"all.ttf"});
  ASSERT_EQ(text.exit_code, 0) << text.err;
  EXPECT_NE(
      text.out.find("\nNote: block sizes are Unicode 13.0's. Counted code points Unicode assigned "
                    "later: CJK Unified Ideographs 3.\nCode pages: "),
      std::string::npos)
      << text.out;
}

TEST(LaterRows, HelpNamesTheLaterKeysAfterTheCatalogues) {
  const auto help = testing::run_cli(testing::fresh_directory("cli-later-help"), {"--help"}).out;
  const auto at = [&](const std::string& key) { return help.find("    " + key + " "); };
  EXPECT_LT(at("hkscs"), at("gb18030-2022-1"));
  EXPECT_LT(at("gb18030-2022-3"), at("kangxi"));
  EXPECT_LT(at("ext-g"), at("ext-h"));
  EXPECT_NE(at("ext-j"), std::string::npos);
  EXPECT_NE(help.find("gb18030-2022-2    GB 18030-2022 Level 2\n"), std::string::npos) << help;
}

}  // namespace
}  // namespace korvasto
