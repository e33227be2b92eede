#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "core/count_char.h"
#include "core/global_var.h"

namespace korvasto {
namespace {

template <typename Table>
std::vector<std::string_view> keys_of(const Table& table) {
  std::vector<std::string_view> keys;
  for (const auto& entry : table) keys.push_back(entry.first);
  return keys;
}

TEST(Catalogue, TablesShareTheirKeysInOneOrder) {
  const auto sets = keys_of(cjk_list);
  EXPECT_EQ(sets.front(), "gb2312");
  EXPECT_EQ(sets.back(), "hkscs");
  EXPECT_EQ(keys_of(cjk_count), sets);

  const auto blocks = keys_of(unicode_list);
  EXPECT_EQ(blocks.front(), "kangxi");
  EXPECT_EQ(blocks[2], "basic");
  EXPECT_EQ(blocks.back(), "ext-g");
  EXPECT_EQ(keys_of(unicode_cn_list), blocks);
  EXPECT_EQ(keys_of(unicode_count), blocks);
  for (std::size_t i = 0; i < block_total; ++i) EXPECT_EQ(unicode_range[i].key, blocks[i]);
}

TEST(Catalogue, Gb18030IsBasicPlusExtensionA) {
  EXPECT_EQ(*lookup(cjk_count, "gb18030"),
            *lookup(unicode_count, "basic") + *lookup(unicode_count, "ext-a"));
}

TEST(Catalogue, GroupsHoldEachSetOnce) {
  std::multiset<std::string_view> grouped;
  for (const auto& [key, label] : cjk_jian_list) grouped.insert(key);
  for (const auto& [key, label] : cjk_jian_fan_list) grouped.insert(key);
  for (const auto& [key, label] : cjk_fan_list) grouped.insert(key);
  std::multiset<std::string_view> all;
  for (const auto& [key, name] : cjk_list) all.insert(key);
  EXPECT_EQ(grouped, all);
  EXPECT_TRUE(lookup(cjk_jian_fan_list, "gb18030"));
  EXPECT_TRUE(lookup(cjk_fan_list, "gb12345"));
  EXPECT_EQ(*lookup(cjk_fan_list, "big5"), "五大码 (Big5)");
  EXPECT_EQ(*lookup(unicode_cn_list, "ext-a"), "中日韩统一表意文字\u2014扩展A区");
  EXPECT_EQ(*lookup(unicode_cn_list, "compat-sup"), "中日韩兼容表意文字\uFF08补充区\uFF09");
}

TEST(Catalogue, EverySetButGb18030HasAList) {
  std::vector<std::string_view> with_list;
  for (const auto& [key, size] : cjk_count) {
    if (has_list(key)) with_list.push_back(key);
  }
  EXPECT_EQ(with_list.size(), 9u);
  EXPECT_EQ(std::count(with_list.begin(), with_list.end(), "gb18030"), 0);
  // The later sets with a list follow the catalogue's nine.
  with_list.insert(with_list.end(),
                   {"tongyong-guifan-2", "tongyong-guifan-3", "hkscs-2016", "hk-glyph",
                    "cns11643-1", "cns11643-2", "adobe-gb1-6", "adobe-cns1-7"});
  EXPECT_EQ(with_list, std::vector<std::string_view>(list_keys.begin(), list_keys.end()));
  EXPECT_FALSE(has_list("basic"));
  EXPECT_FALSE(has_list("gb2312-han"));
}

TEST(Catalogue, AssignedCodePointsAddUpToTheBlockSizesInsideTheirBlocks) {
  for (const auto& [key, size] : unicode_count) {
    std::size_t assigned = 0;
    for (const auto& range : unicode_assigned) {
      if (range.key != key) continue;
      assigned += range.last - range.first + 1;
      EXPECT_EQ(uni_range_check(range.first), key);
      EXPECT_EQ(uni_range_check(range.last), key);
    }
    EXPECT_EQ(assigned, size) << key;
  }
}

TEST(UniRangeCheck, BothEndsBelongAndTheirNeighboursDoNot) {
  for (const auto& [key, first, last] : unicode_range) {
    EXPECT_EQ(uni_range_check(first), key);
    EXPECT_EQ(uni_range_check(last), key);
  }
  // Outside neighbours, where the next block does not start right there.
  for (const char_code code :
       {0x2E7Fu, 0x2FE0u, 0x33FFu, 0xA000u, 0xF8FFu, 0xFB00u, 0x1FFFFu, 0x2A6E0u, 0x2EBF0u,
        0x2F7FFu, 0x2FA20u, 0x2FFFFu, 0x31350u, 0xFFFFFFFFu, 0u}) {
    EXPECT_FALSE(uni_range_check(code)) << std::hex << code;
  }
  EXPECT_EQ(last_block_code, 0x3134Fu);
  EXPECT_EQ(uni_range_check(0x4DC0), std::nullopt);  // between "ext-a" and "basic"
}

// The later rows follow the catalogue's, which keep their places.
TEST(Catalogue, LaterRowsFollowTheCataloguesOwn) {
  std::vector<std::string_view> sets, blocks;
  for (const auto& set : set_rows) sets.push_back(set.key);
  for (const auto& block : block_rows) blocks.push_back(block.key);
  std::vector<std::string_view> expected_sets = keys_of(cjk_count);
  for (const auto key : {"gb18030-2022-1", "gb18030-2022-2", "gb18030-2022-3", "tongyong-guifan-2",
                         "tongyong-guifan-3", "hkscs-2016", "hk-glyph", "cns11643-1", "cns11643-2",
                         "adobe-gb1-6", "adobe-cns1-7"})
    expected_sets.push_back(key);
  std::vector<std::string_view> expected_blocks = keys_of(unicode_count);
  for (const auto key :
       {"ext-h", "ext-i", "ext-j", "cjk-symbols", "fullwidth", "bopomofo", "bopomofo-ext"})
    expected_blocks.push_back(key);
  EXPECT_EQ(sets, expected_sets);
  EXPECT_EQ(blocks, expected_blocks);
  for (std::size_t i = 0; i < set_row_total; ++i) {
    EXPECT_EQ(set_rows[i].catalogue, i < set_total) << set_rows[i].key;
    if (i < set_total) {
      EXPECT_EQ(set_rows[i].name, cjk_list[i].second);
      EXPECT_EQ(set_rows[i].size, cjk_count[i].second);
    }
  }
  for (std::size_t i = 0; i < block_row_total; ++i) {
    EXPECT_EQ(block_rows[i].catalogue, i < block_total) << block_rows[i].key;
  }
  const std::vector<std::size_t> level_sizes{27570, 27766, 87887};
  for (std::size_t level = 0; level < 3; ++level) {
    EXPECT_EQ(set_rows[set_total + level].size, level_sizes[level]);
    EXPECT_EQ(set_rows[set_total + level].rule, set_rule::union_of);
  }
  const auto& ext_i = block_rows[row_position(block_rows, "ext-i")];
  EXPECT_EQ(ext_i.first, 0x2EBF0u);
  EXPECT_EQ(ext_i.last, 0x2EE5Fu);
  EXPECT_EQ(ext_i.size, 622u);
  EXPECT_EQ(ext_i.cn_name, "中日韩统一表意文字\u2014扩展I区");
  EXPECT_EQ(last_row_code, 0x3347Fu);
}

// The blocks Chinese text needs besides Han, with what Unicode 17.0 assigns
// in them (the same as 15.0, Debian's unicode-data: UnicodeData.txt).
TEST(Catalogue, TheBlocksBesidesHanHaveUnicodesRangesAndSizes) {
  struct expected_block {
    std::string_view key, name, cn_name;
    char_code first, last;
    std::size_t size;
  };
  for (const auto& want : std::initializer_list<expected_block>{
           {"cjk-symbols", "CJK Symbols and Punctuation", "中日韩符号和标点", 0x3000, 0x303F, 64},
           {"fullwidth", "Halfwidth and Fullwidth Forms", "半角及全角字符", 0xFF00, 0xFFEF, 225},
           {"bopomofo", "Bopomofo", "注音符号", 0x3100, 0x312F, 43},
           {"bopomofo-ext", "Bopomofo Extended", "注音符号扩展", 0x31A0, 0x31BF, 32}}) {
    const auto& block = block_rows.at(row_position(block_rows, want.key));
    EXPECT_EQ(block.name, want.name);
    EXPECT_EQ(block.cn_name, want.cn_name);
    EXPECT_EQ(block.first, want.first) << want.key;
    EXPECT_EQ(block.last, want.last) << want.key;
    EXPECT_EQ(block.size, want.size) << want.key;
    EXPECT_FALSE(block.catalogue) << want.key;
  }
  // U+FF00 and the gaps among the halfwidth Hangul letters are unassigned.
  std::vector<std::pair<char_code, char_code>> fullwidth;
  for (const auto& range : unicode_assigned) {
    if (range.key == "fullwidth") fullwidth.emplace_back(range.first, range.last);
  }
  const std::vector<std::pair<char_code, char_code>> expected{
      {0xFF01, 0xFFBE}, {0xFFC2, 0xFFC7}, {0xFFCA, 0xFFCF}, {0xFFD2, 0xFFD7},
      {0xFFDA, 0xFFDC}, {0xFFE0, 0xFFE6}, {0xFFE8, 0xFFEE}};
  EXPECT_EQ(fullwidth, expected);
}

// The Chinese window shows the levels under "GB 18030", in its middle group.
TEST(Catalogue, TheLevelsStandUnderGb18030InTheChineseWindow) {
  std::vector<std::pair<std::size_t, std::string_view>> middle;
  for (const auto& row : zh_set_rows) {
    if (row.group == 1) middle.emplace_back(row.group, row.label);
  }
  const std::vector<std::pair<std::size_t, std::string_view>> expected{{1, "GBK"},
                                                                       {1, "GB 18030"},
                                                                       {1, "GB 18030-2022 一级"},
                                                                       {1, "GB 18030-2022 二级"},
                                                                       {1, "GB 18030-2022 三级"}};
  EXPECT_EQ(middle, expected);
  EXPECT_EQ(cjk_jian_fan_list.size(), 2u);
}

// The 通用规范汉字表's levels 2 and 3 stand beside it, in the first group;
// Adobe-GB1-6 follows them.
TEST(Catalogue, TheTongyongGuifanLevelsStandBesideItInTheChineseWindow) {
  std::vector<std::string_view> first;
  for (const auto& row : zh_set_rows) {
    if (row.group == 0) first.push_back(row.label);
  }
  const std::vector<std::string_view> expected{"GB/T 2312",           "3500 字常用汉字表",
                                               "通用规范汉字表",      "通用规范汉字表 二级",
                                               "通用规范汉字表 三级", "Adobe-GB1-6"};
  EXPECT_EQ(first, expected);
  EXPECT_EQ(cjk_jian_list.size(), 3u);
  for (const auto& [key, size] :
       {std::pair{"tongyong-guifan-2", 3000u}, std::pair{"tongyong-guifan-3", 1605u}}) {
    const auto& set = set_rows.at(row_position(set_rows, key));
    EXPECT_EQ(set.size, size) << key;
    EXPECT_EQ(set.rule, set_rule::list) << key;
  }
}

// The Hong Kong, Taiwan and Adobe rows: their names in both windows, their
// sizes, and which of them count every code of their lists. The Chinese
// window's traditional group takes them after the catalogue's sets there.
TEST(Catalogue, TheHongKongTaiwanAndAdobeRowsFollowTheLaterSets) {
  struct expected_set {
    std::string_view key, name, zh_label;
    std::size_t group, size;
    bool all_codes;
  };
  const std::initializer_list<expected_set> later{
      {"hkscs-2016", "HKSCS-2016", "香港增补字符集 (2016)", 2, 4605, false},
      {"hk-glyph", "List of Graphemes of Commonly-Used Chinese Characters (Hong Kong)",
       "常用字字形表 (香港)", 2, 4823, false},
      {"cns11643-1", "CNS 11643 plane 1", "CNS 11643 第1字面", 2, 5413, false},
      {"cns11643-2", "CNS 11643 plane 2", "CNS 11643 第2字面", 2, 7650, false},
      {"adobe-gb1-6", "Adobe-GB1-6", "Adobe-GB1-6", 0, 30400, true},
      {"adobe-cns1-7", "Adobe-CNS1-7", "Adobe-CNS1-7", 2, 18897, true}};
  std::size_t row = row_position(set_rows, "tongyong-guifan-3");
  for (const auto& want : later) {
    ASSERT_EQ(row_position(set_rows, want.key), ++row) << want.key;
    const auto& set = set_rows[row];
    EXPECT_EQ(set.name, want.name);
    EXPECT_EQ(set.size, want.size) << want.key;
    EXPECT_EQ(set.rule, set_rule::list) << want.key;
    EXPECT_EQ(set.all_codes, want.all_codes) << want.key;
    const auto& zh = zh_set_rows.at(row_position(zh_set_rows, want.key));
    EXPECT_EQ(zh.group, want.group) << want.key;
    EXPECT_EQ(zh.label, want.zh_label) << want.key;
  }
  EXPECT_EQ(row + 1, set_row_total);
  // Only later rows may count outside the blocks.
  for (const auto& set : set_rows) EXPECT_FALSE(set.catalogue && set.all_codes) << set.key;
  std::vector<std::string_view> traditional;
  for (const auto& zh : zh_set_rows) {
    if (zh.group == 2) traditional.push_back(zh.key);
  }
  const std::vector<std::string_view> expected{
      "4808changyong", "6341cichangyong", "gb12345",    "big5",       "hkscs",
      "hkscs-2016",    "hk-glyph",        "cns11643-1", "cns11643-2", "adobe-cns1-7"};
  EXPECT_EQ(traditional, expected);
}

// The blocks' assigned code points add up to their sizes, the later ones'
// included, and what Unicode assigned later in the catalogue's lies outside
// what 13.0 assigned there.
TEST(Catalogue, LaterAssignedCodePointsLieInTheirBlocksOutsideThe13Ones) {
  for (const auto& block : block_rows) {
    std::size_t assigned = 0;
    for (const auto& range : unicode_assigned) {
      if (range.key == block.key) assigned += range.last - range.first + 1;
    }
    EXPECT_EQ(assigned, block.size) << block.key;
  }
  std::size_t later = 0;
  for (const auto& range : unicode_assigned_later) {
    later += range.last - range.first + 1;
    EXPECT_EQ(uni_range_check(range.first), range.key);
    EXPECT_EQ(uni_range_check(range.last), range.key);
    for (const auto& assigned : unicode_assigned) {
      EXPECT_TRUE(range.last < assigned.first || assigned.last < range.first) << range.key;
    }
  }
  EXPECT_EQ(later, 3u + 2u + 11u + 12u);  // basic, ext-b, ext-c and ext-e, 13.0 to 17.0
}

}  // namespace
}  // namespace korvasto
