#include "core/count_char.h"

#include <gtest/gtest.h>

#include <map>
#include <type_traits>
#include <vector>

#include "core/file_error.h"
#include "core/missing_char.h"
#include "tests/support/font_builder.h"
#include "tests/support/list_files.h"

namespace korvasto {
namespace {

using testing::fresh_directory;
using testing::write_file;

// A list directory where every set holds `everywhere`, and the sets named in
// `lists` hold their own text instead.
std::filesystem::path make_lists(const std::string& name, const std::string& everywhere,
                                 const std::map<std::string, std::string>& lists = {}) {
  const auto dir = fresh_directory(name);
  testing::write_lists(dir, everywhere, lists);
  return dir;
}

// Only the loader builds lists; an empty table could not be looked up.
static_assert(!std::is_default_constructible_v<character_lists>);

std::size_t set_count(const coverage& c, std::string_view key) {
  return *lookup(c.cjk_char_count, key);
}
std::size_t block_count(const coverage& c, std::string_view key) {
  return *lookup(c.unicode_char_count, key);
}

TEST(CountChar, EmptyInputGivesZerosInCatalogueOrder) {
  const auto dir = make_lists("count-empty", "中\n");
  const auto counts = count_char(std::span<const char_code>{}, dir);
  for (std::size_t i = 0; i < set_total; ++i) {
    EXPECT_EQ(counts.cjk_char_count[i], std::make_pair(cjk_count[i].first, std::size_t{0}));
  }
  for (std::size_t i = 0; i < block_total; ++i) {
    EXPECT_EQ(counts.unicode_char_count[i], std::make_pair(unicode_count[i].first, std::size_t{0}));
  }
}

TEST(CountChar, EachDistinctCodeCountsOnceInItsBlockAndSets) {
  // 中 is everywhere; 国 only in gbk; 〇 (U+3007) is listed but in no block;
  // "一 " never matches; the byte-order mark before 丁 is dropped.
  const auto dir =
      make_lists("count-distinct", "\xEF\xBB\xBF丁\n中\n〇\n一 \n", {{"gbk", "中\n国\n"}});
  const std::vector<char_code> codes{0x4E2D, 0x4E2D, 0x4E2D, 0x56FD, 0x3007,  0x41,
                                     0x4E01, 0x4E00, 0x4DBF, 0x9FFF, 0x3134F, 0x110000};
  const auto counts = count_char(codes, dir);
  EXPECT_EQ(block_count(counts, "basic"), 5u);  // 中 国 丁 一 U+9FFF
  EXPECT_EQ(block_count(counts, "ext-a"), 1u);
  EXPECT_EQ(block_count(counts, "ext-g"), 1u);
  EXPECT_EQ(set_count(counts, "gb2312"), 2u);
  EXPECT_EQ(set_count(counts, "hkscs"), 2u);
  EXPECT_EQ(set_count(counts, "gbk"), 2u);
  EXPECT_EQ(set_count(counts, "gb18030"), 6u);
  // The entries that can count: 丁 and 中, and for gbk 中 and 国.
  const auto lists = load_character_lists(dir);
  EXPECT_EQ(countable_entries("gb2312", lists), 2u);
  EXPECT_EQ(countable_entries("gbk", lists), 2u);
  EXPECT_EQ(countable_entries("gb18030", lists), 20989u + 6592u);
  EXPECT_EQ(countable_entries("kangxi-sup", lists), 115u);
}

// The Adobe rows count every code of their lists, in a block or not; every
// other row keeps the catalogue's rule, so the same list counts less there.
// A code past the last block row can never meet a font's code and is not
// kept even by them.
TEST(CountChar, TheAdobeRowsCountEveryCodeOfTheirListsWhateverTheBlock) {
  // A (no block), 、 (a later block), 一, and U+E0100 (past every block).
  const std::string list = "A\n、\n一\n\U000E0100\n";
  const auto dir = make_lists("count-all-codes", list);
  const std::vector<char_code> codes{0x41, 0x3001, 0x4E00, 0xE0100};
  const auto counts = count_char(codes, dir);
  const auto lists = load_character_lists(dir);
  for (const auto& set : set_rows) {
    if (set.rule != set_rule::list) continue;
    const std::size_t expected = set.all_codes ? 3 : 1;
    EXPECT_EQ(set_count(counts, set.key), expected) << set.key;
    EXPECT_EQ(countable_entries(set.key, lists), expected) << set.key;
  }
  EXPECT_EQ(set_count(counts, "adobe-gb1-6"), 3u);
  EXPECT_EQ(set_count(counts, "adobe-cns1-7"), 3u);
  // What a face lacks of them is named whatever its block, too.
  const std::vector<char_code> only_yi{0x4E00};
  const code_source face = [&](const code_sink& sink) {
    for (const auto code : only_yi) sink(code);
  };
  EXPECT_EQ(missing_char(face, "adobe-gb1-6", lists), (std::vector<char_code>{0x41, 0x3001}));
  EXPECT_EQ(missing_char(face, "gb2312", lists), std::vector<char_code>{});
  // A list of nothing but codes outside the blocks can count for them alone.
  const auto outside = make_lists("count-all-codes-outside", "中\n", {{"adobe-cns1-7", "A\n"}});
  EXPECT_EQ(set_count(count_char(codes, outside), "adobe-cns1-7"), 1u);
}

TEST(CountChar, AUnionHoldsAListedCodeOnceWhetherItsRangesHoldItOrNot) {
  // 中 lies in level 1's ranges, U+20000 in level 3's, U+F900 in none.
  const auto dir =
      make_lists("count-union", "中\n", {{"tongyong-guifan", "中\n\uF900\n\U00020000\n中\n"}});
  const code_source font = [](const code_sink& sink) {
    for (const char_code code : {0x4E2D, 0xF900, 0x20000, 0x20001}) sink(code);
  };
  const auto lists = load_character_lists(dir);
  const auto counts = count_char(font, lists);
  const struct {
    std::string_view key;
    std::size_t count, entries;
  } levels[] = {
      {"gb18030-2022-1", 1, 27570},
      {"gb18030-2022-2", 3, 27570 + 2},
      {"gb18030-2022-3", 4, 87887 + 1},
  };
  for (const auto& level : levels) {
    EXPECT_EQ(set_count(counts, level.key), level.count) << level.key;
    EXPECT_EQ(countable_entries(level.key, lists), level.entries) << level.key;
    EXPECT_EQ(missing_char(font, level.key, lists).size(), level.entries - level.count)
        << level.key;
  }
  EXPECT_EQ(countable_entries("tongyong-guifan", lists), 3u);
}

TEST(CountChar, Gb18030IsBasicPlusExtensionAWhateverTheLists) {
  const auto dir = make_lists("count-gb18030", "中\n");
  write_file(dir / "gb18030-han.txt", "\xFF not even UTF-8");  // never read
  std::vector<char_code> codes;
  for (char_code c = 0; c < 100; ++c) codes.push_back(0x4E00 + c);
  for (char_code c = 0; c < 20; ++c) codes.push_back(0x3400 + c);
  EXPECT_EQ(set_count(count_char(codes, dir), "gb18030"), 120u);
}

TEST(CountChar, CountsAreNotCappedAtTheCatalogueSize) {
  const auto dir = make_lists("count-uncapped", "中\n");
  std::vector<char_code> codes;
  for (char_code c = 0x4E00; c <= 0x9FFF; ++c) codes.push_back(c);
  for (char_code c = 0x3400; c <= 0x4DBF; ++c) codes.push_back(c);
  const auto counts = count_char(codes, dir);
  EXPECT_EQ(block_count(counts, "basic"), *lookup(unicode_count, "basic") + 3);
  EXPECT_GT(set_count(counts, "gb18030"), *lookup(cjk_count, "gb18030"));
}

TEST(CountChar, NothingAccumulatesBetweenCalls) {
  const auto dir = make_lists("count-twice", "中\n");
  const std::vector<char_code> codes{0x4E2D, 0x4E00};
  const auto first = count_char(codes, dir);
  const auto second = count_char(codes, dir);
  EXPECT_EQ(first.cjk_char_count, second.cjk_char_count);
  EXPECT_EQ(first.unicode_char_count, second.unicode_char_count);
}

TEST(CountChar, AMissingListFailsBeforeAnyCodeIsRead) {
  const auto dir = make_lists("count-missing", "中\n");
  std::filesystem::remove(dir / "big5-han.txt");
  bool read = false;
  try {
    count_char([&](const code_sink&) { read = true; }, dir);
    ADD_FAILURE() << "counted without big5-han.txt";
  } catch (const file_error& e) {
    EXPECT_EQ(e.file(), path_text(dir / "big5-han.txt"));
  }
  EXPECT_FALSE(read);
}

TEST(CountChar, ListsAreLoadedInCatalogueOrder) {
  // Two broken lists: the error names the one the catalogue reaches first.
  const auto dir = make_lists("count-order", "中\n", {{"big5", "\xFF"}, {"gbk", "\xFF"}});
  try {
    count_char(std::span<const char_code>{}, dir);
    ADD_FAILURE();
  } catch (const file_error& e) {
    EXPECT_EQ(e.file(), path_text(dir / "gbk-han.txt"));
  }
}

TEST(CountChar, AnErrorFromTheCodesEndsTheCount) {
  const auto dir = make_lists("count-throw", "中\n");
  EXPECT_THROW(count_char(
                   [](const code_sink& sink) {
                     sink(0x4E2D);
                     throw file_error("font.ttf", "broken subtable");
                   },
                   dir),
               file_error);
}

}  // namespace
}  // namespace korvasto
