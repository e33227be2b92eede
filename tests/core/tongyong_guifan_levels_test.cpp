#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

#include "core/count_char.h"
#include "core/missing_char.h"
#include "core/utf8.h"

namespace korvasto {
namespace {

const std::filesystem::path levels_data =
    std::filesystem::path(KORVASTO_TEST_DATA) / "tongyong-guifan-levels";

// The rows whose lists must equal each level's file.
const std::array<std::string_view, 3> level_keys{"3500changyong", "tongyong-guifan-2",
                                                 "tongyong-guifan-3"};

struct level_file {
  std::vector<char_code> codes;  // ascending
  std::vector<int> serials;      // in file order
};

// A file of "serial<TAB>U+XXXX<TAB>character" lines; a line whose character
// is not the code point it names fails the test.
level_file read_level(int level) {
  const auto path = levels_data / ("level-" + std::to_string(level) + ".txt");
  std::ifstream in(path, std::ios::binary);
  EXPECT_TRUE(in) << path;
  level_file file;
  for (std::string line; std::getline(in, line);) {
    const auto tab = line.find('\t'), second = line.find('\t', tab + 1);
    const auto code = static_cast<char_code>(std::stoul(line.substr(tab + 3), nullptr, 16));
    EXPECT_EQ(single_code_point(line.substr(second + 1)), code) << path << ": " << line;
    file.serials.push_back(std::stoi(line.substr(0, tab)));
    file.codes.push_back(code);
  }
  std::sort(file.codes.begin(), file.codes.end());
  return file;
}

const code_source no_codes = [](const code_sink&) {};

code_source font_of(const std::vector<char_code>& codes) {
  return [&codes](const code_sink& sink) {
    for (const auto code : codes) sink(code);
  };
}

class TongyongGuifanLevels : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    lists_ = std::make_unique<character_lists>(load_character_lists(KORVASTO_LISTS));
    for (int level = 1; level <= 3; ++level) levels_[level - 1] = read_level(level);
  }
  static void TearDownTestSuite() { lists_.reset(); }
  static const character_lists& lists() { return *lists_; }
  static const level_file& level(int number) { return levels_[number - 1]; }

 private:
  static inline std::unique_ptr<character_lists> lists_;
  static inline std::array<level_file, 3> levels_;
};

// Level 1 is the 3,500 list, levels 2 and 3 the new rows' lists, and the
// three together the 8,105 list; the serial numbers run 1 to 8105 once.
TEST_F(TongyongGuifanLevels, ListsAreTheLevels) {
  std::vector<int> serials;
  std::vector<char_code> all;
  for (int number = 1; number <= 3; ++number) {
    const auto& file = level(number);
    const auto key = level_keys[number - 1];
    const auto size = set_rows.at(row_position(set_rows, key)).size;
    EXPECT_EQ(file.codes.size(), size) << key;
    EXPECT_EQ(countable_entries(key, lists()), size) << key;
    EXPECT_EQ(missing_char(no_codes, key, lists()), file.codes) << key;
    serials.insert(serials.end(), file.serials.begin(), file.serials.end());
    all.insert(all.end(), file.codes.begin(), file.codes.end());
  }
  std::vector<int> expected_serials(8105);
  std::iota(expected_serials.begin(), expected_serials.end(), 1);
  EXPECT_EQ(serials, expected_serials);
  std::sort(all.begin(), all.end());
  EXPECT_EQ(std::adjacent_find(all.begin(), all.end()), all.end());
  EXPECT_EQ(missing_char(no_codes, "tongyong-guifan", lists()), all);
}

// A font of exactly one level counts that level whole, as many in the
// 通用规范汉字表 row, and nothing in the other levels' rows; one character
// fewer is named as missing.
TEST_F(TongyongGuifanLevels, AFontOfOneLevelCountsInItsRowAlone) {
  for (int number = 1; number <= 3; ++number) {
    auto codes = level(number).codes;
    const auto counts = count_char(font_of(codes), lists());
    for (int other = 1; other <= 3; ++other) {
      EXPECT_EQ(*lookup(counts.cjk_char_count, level_keys[other - 1]),
                other == number ? codes.size() : 0u)
          << number << " in " << other;
    }
    EXPECT_EQ(*lookup(counts.cjk_char_count, "tongyong-guifan"), codes.size()) << number;

    const auto gone = codes[codes.size() / 2];
    codes.erase(codes.begin() + static_cast<std::ptrdiff_t>(codes.size() / 2));
    const auto key = level_keys[number - 1];
    EXPECT_EQ(*lookup(count_char(font_of(codes), lists()).cjk_char_count, key), codes.size());
    EXPECT_EQ(missing_char(font_of(codes), key, lists()), std::vector<char_code>{gone}) << key;
  }
}

}  // namespace
}  // namespace korvasto
