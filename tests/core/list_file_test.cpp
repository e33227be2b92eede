#include "core/list_file.h"

#include <gtest/gtest.h>

#include "core/count_char.h"
#include "core/file_error.h"
#include "core/utf8.h"
#include "tests/support/font_builder.h"

namespace korvasto {
namespace {

using testing::fresh_directory;
using testing::write_file;
using entries = std::vector<std::string>;

struct split_case {
  std::string name;
  std::string bytes;
  entries expected;
};

class ListSplitting : public ::testing::TestWithParam<split_case> {};

TEST_P(ListSplitting, EntriesAreTheLinesAndNothingIsTrimmed) {
  const auto dir = fresh_directory("list-split");
  write_file(dir / "list.txt", GetParam().bytes);
  EXPECT_EQ(load_sample_file(dir / "list.txt"), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ListSplitting,
    ::testing::Values(
        split_case{"Empty", "", {}}, split_case{"Lf", "中\n国\n", {"中", "国"}},
        split_case{"CrLf", "中\r\n国\r\n", {"中", "国"}},
        split_case{"LoneCr", "中\r国\r", {"中", "国"}},
        split_case{"LastLineUnterminated", "中\n国", {"中", "国"}},
        split_case{"EmptyLinesStay", "\n中\n\r\n\r国\n", {"", "中", "", "", "国"}},
        split_case{"CrCrLfIsTwoLines", "中\r\r\n国", {"中", "", "国"}},
        // One U+FEFF at the very start is a byte-order mark;
        // any other is text.
        split_case{"LeadingByteOrderMarkIsDropped", "\xEF\xBB\xBF中\n国\n", {"中", "国"}},
        split_case{
            "OnlyOneByteOrderMarkIsDropped", "\xEF\xBB\xBF\xEF\xBB\xBF中\n", {"\xEF\xBB\xBF中"}},
        split_case{"ByteOrderMarkElsewhereStays",
                   "中\n\xEF\xBB\xBF国\xEF\xBB\xBF",
                   {"中", "\xEF\xBB\xBF国\xEF\xBB\xBF"}},
        split_case{"ByteOrderMarkAloneIsNoEntry", "\xEF\xBB\xBF", {}},
        split_case{"ByteOrderMarkThenEmptyLine", "\xEF\xBB\xBF\n中", {"", "中"}},
        split_case{"LikeAMarkButNot", "\xEF\xBB\x80\n", {"\xEF\xBB\x80"}},
        split_case{"SpacesAndTabsStay", " 中\n国 \n\t\n", {" 中", "国 ", "\t"}},
        // Form feed, NEL, LINE SEPARATOR: text, not line ends.
        split_case{"OtherBreaksAreText",
                   "中\f国\xC2\x85人\xE2\x80\xA8字",
                   {"中\f国\xC2\x85人\xE2\x80\xA8字"}},
        split_case{"NulIsText", std::string("中\0\n", 5), {std::string("中\0", 4)}}),
    [](const auto& info) { return info.param.name; });

TEST(ListFile, InvalidUtf8IsAnErrorNamingTheFile) {
  const auto dir = fresh_directory("list-utf8");
  for (const std::string bad : {"\xFF\n", "中\n\xE4\xB8\n", "\xC0\x80", "\xED\xA0\x80",
                                "\xF4\x90\x80\x80", "\xE4\n\xAD", "\xEF\xBB", "\xEF\xBB\xBF\xBF"}) {
    write_file(dir / "gbk-han.txt", bad);
    try {
      load_sample_file(dir / "gbk-han.txt");
      ADD_FAILURE() << "accepted " << ::testing::PrintToString(bad);
    } catch (const file_error& e) {
      EXPECT_NE(std::string(e.what()).find("gbk-han.txt: not valid UTF-8"), std::string::npos)
          << e.what();
    }
  }
}

TEST(ListFile, MissingFileIsAnErrorNamingIt) {
  const auto dir = fresh_directory("list-missing");
  EXPECT_THROW(
      {
        try {
          load_sample_file(dir / "big5-han.txt");
        } catch (const file_error& e) {
          EXPECT_EQ(e.file(), path_text(dir / "big5-han.txt"));
          throw;
        }
      },
      file_error);
}

TEST(ListScanner, ChunkBoundariesDoNotMatter) {
  const std::string text = "\xEF\xBB\xBF中\r\n国\r人\n\xF0\xA0\x80\x80\xEF\xBB\xBF";
  for (std::size_t cut = 0; cut <= text.size(); ++cut) {
    entries got;
    list_scanner scanner(16, [&](std::string_view e, bool) { got.emplace_back(e); });
    EXPECT_FALSE(scanner.feed(std::string_view(text).substr(0, cut)));
    EXPECT_FALSE(scanner.feed(std::string_view(text).substr(cut)));
    EXPECT_FALSE(scanner.finish());
    EXPECT_EQ(got, (entries{"中", "国", "人", "\xF0\xA0\x80\x80\xEF\xBB\xBF"})) << "cut at " << cut;
  }
}

// A sink that takes lines of one character decoded, as the lists' loader does:
// it must see the same entries, the decoded code the entry's own, in every
// chunking, and the same bytes must be refused.
struct decoding_sink {
  entries* got;
  void operator()(list_character line) const {
    EXPECT_EQ(single_code_point(line.bytes), std::optional<std::uint32_t>(line.code));
    got->emplace_back(line.bytes);
  }
  void operator()(std::string_view entry, bool) const { got->emplace_back(entry); }
};

TEST(ListScanner, DecodedLinesAreTheSameEntries) {
  const std::vector<std::string> texts = {
      "中\n国\n人\n字\n", "a\n\xC3\xB1\n中\n\xF0\xA0\x80\x80\n\xED\x9F\xBF\n\xEE\x80\x80\n",
      "\xEF\xBB\xBF中\r\n国\r人\n\n中国\n字"};
  for (const auto& text : texts) {
    entries expected;
    list_scanner plain(16, [&](std::string_view e, bool) { expected.emplace_back(e); });
    ASSERT_FALSE(plain.feed(text));
    ASSERT_FALSE(plain.finish());
    for (std::size_t cut = 0; cut <= text.size(); ++cut) {
      entries got;
      basic_list_scanner<decoding_sink> scanner(16, decoding_sink{&got});
      EXPECT_FALSE(scanner.feed(std::string_view(text).substr(0, cut)));
      EXPECT_FALSE(scanner.feed(std::string_view(text).substr(cut)));
      EXPECT_FALSE(scanner.finish());
      EXPECT_EQ(got, expected) << "cut at " << cut;
    }
  }
  // An overlong form and a surrogate, among lines the fast way takes.
  for (const std::string bad : {"中\n\xE0\x80\x80\n国\n人\n", "中\n\xED\xA0\x80\n国\n人\n"}) {
    entries got;
    basic_list_scanner<decoding_sink> scanner(16, decoding_sink{&got});
    const auto error = scanner.feed(bad);
    ASSERT_TRUE(error);
    EXPECT_EQ(*error, "not valid UTF-8 (line 2, byte offset 5)");
  }
}

TEST(ListScanner, LongEntriesAreCutButStillChecked) {
  std::vector<std::pair<std::string, bool>> got;
  list_scanner scanner(4, [&](std::string_view e, bool whole) { got.emplace_back(e, whole); });
  EXPECT_FALSE(scanner.feed("中国人\n字\n"));
  EXPECT_FALSE(scanner.finish());
  ASSERT_EQ(got.size(), 2u);
  EXPECT_FALSE(got[0].second);
  EXPECT_EQ(got[1], std::make_pair(std::string("字"), true));
  list_scanner bad(4, [](std::string_view, bool) {});
  EXPECT_TRUE(bad.feed("中国人\xFF\n"));
}

TEST(SingleCodePoint, OnlyOneCharacterEntriesHaveOne) {
  EXPECT_EQ(single_code_point("A"), 0x41u);
  EXPECT_EQ(single_code_point("中"), 0x4E2Du);
  EXPECT_EQ(single_code_point("\xF0\xB1\x8D\x8F"), 0x3134Fu);
  EXPECT_EQ(single_code_point(""), std::nullopt);
  EXPECT_EQ(single_code_point("中 "), std::nullopt);
  EXPECT_EQ(single_code_point("\xEF\xBB\xBF中"), std::nullopt);
}

}  // namespace
}  // namespace korvasto
