#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "core/count_char.h"
#include "core/get_char.h"
#include "core/missing_char.h"
#include "tests/support/font_builder.h"
#include "tests/support/list_files.h"

namespace korvasto {
namespace {

const std::filesystem::path levels_data =
    std::filesystem::path(KORVASTO_TEST_DATA) / "gb18030-2022";

// The code points of a file of "U+XXXX" and "U+XXXX..YYYY" lines.
std::vector<char_code> published(int level) {
  std::ifstream in(levels_data / ("level" + std::to_string(level) + "-ranges.txt"));
  std::vector<char_code> codes;
  for (std::string line; std::getline(in, line);) {
    const auto dots = line.find("..");
    const auto first = static_cast<char_code>(std::stoul(line.substr(2, dots), nullptr, 16));
    const auto last = dots == std::string::npos
                          ? first
                          : static_cast<char_code>(std::stoul(line.substr(dots + 2), nullptr, 16));
    for (auto code = first; code <= last; ++code) codes.push_back(code);
  }
  return codes;
}

const code_source no_codes = [](const code_sink&) {};

std::string level_key(int level) { return "gb18030-2022-" + std::to_string(level); }

std::size_t level_size(int level) {
  return set_rows[row_position(set_rows, level_key(level))].size;
}

// A font that maps `codes` (ascending), one format 12 group a run.
coverage count_font(const std::vector<char_code>& codes, const character_lists& lists,
                    const std::string& name) {
  std::vector<testing::group> groups;
  for (const auto code : codes) {
    if (!groups.empty() && groups.back().last + 1 == code) {
      ++groups.back().last;
    } else {
      groups.push_back({code, code, 1});
    }
  }
  const auto dir = testing::fresh_directory("gb18030-levels-" + name);
  testing::write_file(dir / "font.ttf",
                      testing::font_with_cmap({{3, 10, testing::format12(groups)}}, 65535));
  return count_char(font_import(dir / "font.ttf"), lists);
}

std::size_t count_of(const coverage& counts, int level) {
  return *lookup(counts.cjk_char_count, level_key(level));
}

class GB18030Levels : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    lists_ = new character_lists(load_character_lists(KORVASTO_LISTS));
  }
  static void TearDownTestSuite() {
    delete lists_;
    lists_ = nullptr;
  }
  static const character_lists& lists() { return *lists_; }

 private:
  static inline character_lists* lists_ = nullptr;
};

TEST_F(GB18030Levels, DerivedLevelsEqualThePublishedLists) {
  for (int level = 1; level <= 3; ++level) {
    const auto expected = published(level);
    EXPECT_EQ(expected.size(), level_size(level)) << level;
    EXPECT_EQ(countable_entries(level_key(level), lists()), level_size(level)) << level;
    EXPECT_EQ(missing_char(no_codes, level_key(level), lists()), expected) << level;
  }
}

TEST_F(GB18030Levels, ACompleteFontCountsTheSizeAndOneMissingIsNamed) {
  for (int level = 1; level <= 3; ++level) {
    auto codes = published(level);
    const auto complete = count_font(codes, lists(), "complete");
    EXPECT_EQ(count_of(complete, level), level_size(level)) << level;
    for (int lower = 1; lower < level; ++lower) {
      EXPECT_EQ(count_of(complete, lower), level_size(lower)) << level;
    }
    codes.erase(codes.begin() + static_cast<std::ptrdiff_t>(codes.size() / 2));
    const auto short_one = count_font(codes, lists(), "short");
    EXPECT_EQ(count_of(short_one, level), level_size(level) - 1) << level;
  }
}

// Level 2 is level 1 and 196 characters of Extensions B to E, which level 3
// holds too.
TEST_F(GB18030Levels, TheOneHundredNinetySixCountInLevelsTwoAndThreeOnly) {
  const auto level1 = published(1);
  std::vector<char_code> extra;
  for (const auto code : published(2)) {
    if (!std::binary_search(level1.begin(), level1.end(), code)) extra.push_back(code);
  }
  ASSERT_EQ(extra.size(), 196u);
  const auto counts = count_font(extra, lists(), "extra");
  EXPECT_EQ(count_of(counts, 1), 0u);
  EXPECT_EQ(count_of(counts, 2), 196u);
  EXPECT_EQ(count_of(counts, 3), 196u);
}

// Each later block counts its own range and nothing of the catalogue's.
TEST(LaterBlocks, CountTheirRangesAlone) {
  const auto dir = testing::fresh_directory("later-blocks");
  testing::write_lists(dir, "中\n");
  for (const auto key :
       {"ext-h", "ext-i", "ext-j", "cjk-symbols", "fullwidth", "bopomofo", "bopomofo-ext"}) {
    const auto& block = block_rows[row_position(block_rows, key)];
    EXPECT_FALSE(block.catalogue);
    const auto lists = load_character_lists(dir);
    const auto counts = count_char(
        [&](const code_sink& sink) {
          for (auto code = block.first - 1; code <= block.last + 1; ++code) sink(code);
        },
        lists);
    EXPECT_EQ(*lookup(counts.unicode_char_count, key), block.last - block.first + 1) << key;
    EXPECT_EQ(countable_entries(key, lists), block.size) << key;
    // Of the whole range, only the code points Unicode leaves unassigned are
    // counted without being missing.
    const code_source all = [&](const code_sink& sink) {
      for (auto code = block.first; code <= block.last; ++code) sink(code);
    };
    EXPECT_TRUE(missing_char(all, key, lists).empty()) << key;
    EXPECT_EQ(missing_char(no_codes, key, lists).size(), block.size) << key;
    EXPECT_EQ(block_row_check(block.first), key);
    EXPECT_EQ(uni_range_check(block.first), std::nullopt);
  }
}

// The font reader hands over the codes of the BMP blocks beyond the twelve:
// a format 4 subtable mapping the four blocks Chinese text needs besides Han,
// each whole and with its outside neighbours, counts every code of a block in
// that block and nothing in any other row.
TEST(LaterBlocks, TheFontReaderCountsTheBmpBlocksBesidesHan) {
  const std::vector<std::string_view> keys{"cjk-symbols", "fullwidth", "bopomofo", "bopomofo-ext"};
  testing::code_map codes;
  for (const auto key : keys) {
    const auto& block = block_rows[row_position(block_rows, key)];
    for (auto code = block.first - 1; code <= block.last + 1; ++code) codes.emplace_back(code, 1);
  }
  std::sort(codes.begin(), codes.end());
  codes.erase(std::unique(codes.begin(), codes.end()), codes.end());
  const auto dir = testing::fresh_directory("later-bmp-blocks");
  testing::write_lists(dir, "中\n");
  testing::write_file(dir / "font.ttf", testing::font_with_cmap({{3, 1, testing::format4(codes)}}));
  const auto lists = load_character_lists(dir);
  const auto counts = count_char(font_import(dir / "font.ttf"), lists);
  for (const auto& [key, count] : counts.unicode_char_count) {
    const auto& block = block_rows[row_position(block_rows, key)];
    const bool mapped = std::find(keys.begin(), keys.end(), key) != keys.end();
    EXPECT_EQ(count, mapped ? block.last - block.first + 1 : 0u) << key;
    if (mapped) {
      EXPECT_TRUE(missing_char(font_import(dir / "font.ttf"), key, lists).empty()) << key;
    }
  }
  for (const auto& [key, count] : counts.cjk_char_count) EXPECT_EQ(count, 0u) << key;
}

}  // namespace
}  // namespace korvasto
