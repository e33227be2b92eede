#include "core/get_char.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <thread>

#include "core/block_range.h"
#include "core/file_error.h"
#include "tests/support/font_builder.h"

namespace korvasto {
namespace {

using codes = std::vector<char_code>;
using testing::bytes;
using testing::cmap_entry;

codes read_all(const font_char_list& font) {
  codes got;
  font([&](char_code code) { got.push_back(code); });
  return got;
}

std::filesystem::path font_file(const std::string& name, const bytes& data) {
  const auto path = testing::fresh_directory("font-" + name) / (name + ".ttf");
  testing::write_file(path, data);
  return path;
}

codes codes_of(const std::string& name, const std::vector<cmap_entry>& entries) {
  return read_all(font_import(font_file(name, testing::font_with_cmap(entries))));
}

// The message of the file_error that `f` throws, or "" if it throws none.
template <typename F>
std::string error_of(F&& f) {
  try {
    f();
  } catch (const file_error& e) {
    return e.what();
  }
  return "";
}

// A format 4 subtable claiming more segments than it holds, which FreeType
// refuses.
bytes broken_format4() {
  auto broken = testing::format4({{0x4E02, 1}});
  broken[6] = 0xFF;
  return broken;
}

// A subtable of format 7, which does not exist.
bytes unknown_format() {
  auto unknown = testing::format4({{0x41, 1}});
  unknown[1] = 7;
  return unknown;
}

struct subtable_case {
  std::string name;
  std::vector<cmap_entry> entries;
  codes expected;
};

class Subtables : public ::testing::TestWithParam<subtable_case> {};

TEST_P(Subtables, YieldTheirCodesInStoredOrder) {
  EXPECT_EQ(codes_of(GetParam().name, GetParam().entries), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Subtables,
    ::testing::Values(
        // A character mapped by both Unicode subtables comes once from each.
        subtable_case{"BmpAndFullRepertoire",
                      {{0, 3, testing::format4({{0x41, 1}, {0x4E00, 2}})},
                       {3, 10, testing::format12({{0x4E00, 0x4E01, 2}, {0x20000, 0x20000, 4}})}},
                      {0x41, 0x4E00, 0x4E00, 0x4E01, 0x20000}},
        // Only Unicode maps hold code points: Macintosh Roman 0x41 is no
        // U+0041, and neither are the codes of ISO or custom maps.
        subtable_case{"MacintoshIsoAndCustomMapsAreSkipped",
                      {{1, 0, testing::format0({{0x41, 1}, {0xE9, 2}})},
                       {2, 1, testing::format4({{0x5000, 1}})},
                       {4, 0, testing::format4({{0x5001, 1}})},
                       {3, 1, testing::format4({{0x4E00, 3}})}},
                      {0x4E00}},
        // Big5 0xA440 and GBK 0x8140 are byte pairs, not U+A440 and U+8140.
        subtable_case{"LegacyCjkEncodingsAreSkipped",
                      {{3, 4, testing::format4({{0xA440, 1}, {0xF9D6, 2}})},
                       {3, 3, testing::format4({{0x8140, 1}})},
                       {1, 2, testing::format4({{0xA440, 1}})},
                       {3, 1, testing::format4({{0x4E00, 3}})},
                       {3, 5, {}}},  // skipped before it could fail
                      {0x4E00}},
        subtable_case{"WindowsSymbol", {{3, 0, testing::format4({{0xF041, 1}})}}, {0xF041}},
        // FreeType will not select a variation-sequence subtable; it must not
        // repeat the subtable before it.
        subtable_case{
            "VariationSequencesYieldNothing",
            {{0, 3, testing::format4({{0x4E00, 1}})}, {0, 5, testing::format14({0x4E00})}},
            {0x4E00}},
        // Format 14 never counts, so a broken one cannot fail the font.
        subtable_case{"BrokenVariationSequencesAreSkipped",
                      {{0, 3, testing::format4({{0x4E00, 1}})},
                       {0, 5,
                        [] {
                          auto broken = testing::format14({0x4E00});
                          broken[2] = 0x7F;  // Its length runs far past the table.
                          return broken;
                        }()}},
                      {0x4E00}},
        // Records at one subtable give its codes once.
        subtable_case{"SharedSubtableIsReadOnce",
                      {{0, 3, testing::format4({{0x4E00, 1}})},
                       {3, 1, {}, 0},
                       {3, 10, testing::format12({{0x4E01, 0x4E01, 2}})},
                       {0, 4, {}, 2}},
                      {0x4E00, 0x4E01}},
        // A code comes once from subtables of one format.
        subtable_case{"SameFormatGivesACodeOnce",
                      {{0, 3, testing::format4({{0x4E00, 1}, {0x4E02, 2}})},
                       {3, 1, testing::format4({{0x4E00, 1}, {0x4E01, 3}, {0x4E02, 2}})},
                       {3, 10, testing::format12({{0x4E00, 0x4E03, 1}})},
                       {0, 4, testing::format12({{0x4DFF, 0x4E04, 1}})}},
                      {0x4E00, 0x4E02, 0x4E01, 0x4E00, 0x4E01, 0x4E02, 0x4E03, 0x4DFF, 0x4E04}},
        // Each format by its own rules; glyph 0 and glyphs past the font's 64
        // map nothing.
        subtable_case{
            "Format2",
            {{0, 3,
              testing::format2({{0x41, 1}, {0x4E00, 2}, {0x4E2D, 3}, {0x4E2E, 0}, {0x5000, 64}})}},
            {0x41, 0x4E00, 0x4E2D}},
        subtable_case{
            "Format6", {{3, 1, testing::format6(0x4E00, {1, 0, 2, 100})}}, {0x4E00, 0x4E02}},
        subtable_case{"Format8",
                      {{3, 10, testing::format8({{0x4E00, 0x4E02, 1}, {0x20000, 0x20001, 63}})}},
                      {0x4E00, 0x4E01, 0x4E02, 0x20000}},
        subtable_case{
            "Format10", {{3, 10, testing::format10(0x20000, {1, 0, 3})}}, {0x20000, 0x20002}},
        subtable_case{"MissingGlyphIsNotACode",
                      {{3, 1, testing::format4({{0x4E00, 0}, {0x4E01, 1}})}},
                      {0x4E01}},
        subtable_case{
            "SameCodesUnderTwoLanguages",
            {{0, 3, testing::format0({{0x41, 1}}, 0)}, {0, 3, testing::format0({{0x42, 1}}, 1)}},
            {0x41, 0x42}}),
    [](const auto& info) { return info.param.name; });

struct name_case {
  std::string name;
  std::vector<testing::name_entry> entries;
  std::string expected;
};

class FaceNames : public ::testing::TestWithParam<name_case> {};

TEST_P(FaceNames, ComeFromTheUnicodeNames) {
  const auto font =
      testing::font_with({{"cmap", testing::cmap_table({{3, 1, testing::format4({{0x4E00, 1}})}})},
                          {"name", testing::name_table(GetParam().entries)}});
  EXPECT_EQ(font_import(font_file("named", font)).face_name(), GetParam().expected);
}

constexpr std::uint16_t zh_cn = 0x0804, en_us = 0x0409, en_gb = 0x0809;

INSTANTIATE_TEST_SUITE_P(
    Cases, FaceNames,
    ::testing::Values(
        name_case{
            "ChineseOnly", {{3, 1, zh_cn, 1, u"宋体"}, {3, 1, zh_cn, 2, u"常规"}}, "宋体 常规"},
        name_case{"EnglishBeforeTheFirst",
                  {{3, 1, zh_cn, 1, u"宋体"},
                   {3, 1, en_gb, 1, u"Song GB"},
                   {3, 1, en_us, 1, u"SimSun"},
                   {3, 1, zh_cn, 2, u"常规"},
                   {3, 1, en_gb, 2, u"Regular"}},
                  "SimSun Regular"},
        name_case{"TypographicNamesFirst",
                  {{3, 1, en_us, 1, u"Noto Sans CJK SC Bold"},
                   {3, 1, en_us, 2, u"Regular"},
                   {3, 1, en_us, 16, u"Noto Sans CJK SC"},
                   {3, 1, en_us, 17, u"Bold"}},
                  "Noto Sans CJK SC Bold"},
        // U+20000 as a surrogate pair; a lone surrogate is no character.
        name_case{"SurrogatePairs",
                  {{0, 4, 0, 1, u"\U00020000\U0002A6D6"}, {0, 4, 0, 2, {0xD800, u'x'}}},
                  "\U00020000\U0002A6D6 \uFFFDx"},
        // Big5 bytes are no UTF-16; the Macintosh name stands in.
        name_case{"NoUnicodeRecord",
                  {{3, 4, 0x0404, 1, {0xA7BA, 0xC5E9}}, {1, 0, 0, 1, {0x4D61, 0x6300}}},
                  "Mac"}),
    [](const auto& info) { return info.param.name; });

TEST(FontImport, RangeOverEveryCodeStopsAfterTheLastBlock) {
  // Code 0 is a real code here; the range would go on to 2^32 - 1.
  const auto got = codes_of("format13", {{3, 10, testing::format13({{0, 0xFFFFFFFF, 1}})}});
  ASSERT_EQ(got.size(), std::size_t{last_row_code} + 1);
  EXPECT_EQ(got.front(), 0u);
  EXPECT_EQ(got.back(), last_row_code);
}

// Segments stored out of order map what their bytes say, whatever the order.
// A 'cmap' past 1 MiB is read only as far as its subtables reach, and gives
// the codes it gives whole: padding after the subtables changes nothing.
TEST(FontImport, ALargeCmapCountsAsItsSubtablesSay) {
  const std::vector<testing::group> groups{{0x4E00, 0x4E03, 1}, {0x20000, 0x20001, 10}};
  // Format 4 through a glyph array that lies past the subtable's length.
  auto through_array = testing::format4({{0x4E00, 0}});
  const std::size_t delta = 24, range_offset = 28;  // segment 0's fields
  through_array[delta] = through_array[delta + 1] = 0;
  const auto array_at = through_array.size() - range_offset;
  through_array[range_offset] = static_cast<std::uint8_t>(array_at >> 8);
  through_array[range_offset + 1] = static_cast<std::uint8_t>(array_at);
  through_array.insert(through_array.end(), {0, 5});  // U+4E00: glyph 5
  const std::vector<std::vector<cmap_entry>> tables{
      {{1, 0, testing::format0({{0x41, 1}})}, {3, 1, testing::format4({{0x4E00, 2}, {0x4E2D, 3}})}},
      {{3, 1, through_array}},
      {{3, 1, testing::format2({{0x41, 1}, {0x8140, 4}})}},
      {{3, 1, testing::format6(0x4E00, {1, 0, 3})}, {3, 10, testing::format8(groups)}},
      {{3, 10, testing::format10(0x20000, {1, 0, 3})}, {3, 10, testing::format12(groups)}},
      {{3, 10, testing::format13(groups)}, {0, 5, testing::format14({0x4E00})}},
  };
  for (std::size_t t = 0; t < tables.size(); ++t) {
    auto cmap = testing::cmap_table(tables[t]);
    const auto whole = codes_of("whole", tables[t]);
    // 100,000 bytes of zeros before the subtables, past the first read of a
    // large table, and 2 MiB after them.
    const std::size_t records = 4 + 8 * tables[t].size(), gap = 100000;
    for (std::size_t r = 4; r < records; r += 8) {
      std::uint32_t offset = 0;
      for (std::size_t k = 0; k < 4; ++k) offset = offset << 8 | cmap[r + 4 + k];
      offset += gap;
      for (std::size_t k = 0; k < 4; ++k)
        cmap[r + 4 + k] = static_cast<std::uint8_t>(offset >> (24 - 8 * k));
    }
    cmap.insert(cmap.begin() + static_cast<std::ptrdiff_t>(records), gap, 0);
    cmap.resize(cmap.size() + (std::size_t{2} << 20), 0);
    const auto padded = font_import(font_file("padded-cmap", testing::font_with({{"cmap", cmap}})));
    EXPECT_FALSE(whole.empty()) << t;
    EXPECT_EQ(read_all(padded), whole) << t;
    EXPECT_LT(padded.cmap().size(), std::size_t{1} << 20) << t;
  }
}

// A font of one glyph has only the missing glyph: a range that starts on it
// maps nothing, and hands out no run that ends before it starts.
TEST(FontImport, AFontOfOneGlyphMapsNoCode) {
  for (const auto& subtable :
       {testing::format12({{0x4E00, 0x4E05, 0}}), testing::format4({{0x4E00, 0}, {0x4E01, 0}})}) {
    const auto font =
        font_import(font_file("one-glyph", testing::font_with_cmap({{3, 10, subtable}}, 1)));
    EXPECT_EQ(read_all(font), codes{});
  }
}

TEST(FontImport, Format4SegmentsCountInAnyOrder) {
  testing::code_map sorted;
  codes expected;
  for (char_code i = 0; i < 8000; ++i) {
    sorted.push_back({0x4E00 + 2 * i, static_cast<std::uint16_t>(1 + i % 63)});
    expected.push_back(0x4E00 + 2 * i);
  }
  auto shuffled = sorted;
  std::mt19937 random(19);
  std::shuffle(shuffled.begin(), shuffled.end(), random);
  auto reversed = sorted;
  std::reverse(reversed.begin(), reversed.end());
  for (const auto& order : {sorted, shuffled, reversed}) {
    EXPECT_EQ(codes_of("segments", {{3, 1, testing::format4(order)}}), expected);
  }
}

TEST(FontImport, AnUndecodableSubtableIsAnErrorNamingIt) {
  struct dropped_case {
    std::vector<cmap_entry> entries;
    std::string named;
  };
  const bytes good = testing::format4({{0x4E01, 1}});
  const std::vector<dropped_case> cases{
      {{{3, 10, {}}, {0, 3, good}}, "subtable 2 (platform 3, encoding 10)"},
      {{{3, 10, unknown_format()}, {0, 3, good}}, "subtable 2 (platform 3, encoding 10, format 7)"},
      // The dropped record looks just like the kept one after it.
      {{{3, 1, broken_format4()}, {3, 1, good}}, "subtable 2 (platform 3, encoding 1, format 4)"},
      // Or like the kept one before it.
      {{{3, 1, good}, {3, 1, broken_format4()}}, "subtable 3 (platform 3, encoding 1, format 4)"},
  };
  for (const auto& c : cases) {
    auto entries = c.entries;
    entries.insert(entries.begin(), {3, 1, testing::format4({{0x4E00, 1}})});
    const auto font = font_import(font_file("dropped", testing::font_with_cmap(entries)));
    codes got;
    const auto error = error_of([&] { font([&](char_code c) { got.push_back(c); }); });
    EXPECT_NE(error.find("dropped.ttf: 'cmap' " + c.named + " cannot be decoded"),
              std::string::npos)
        << error;
    // The error comes when the subtable is reached.
    EXPECT_EQ(got.size(), c.named.starts_with("subtable 2") ? 1u : 2u) << c.named;
  }
}

TEST(FontImport, FilesThatGiveNoSubtablesFail) {
  struct bad_case {
    std::string name;
    bytes data;
    std::string reason;
  };
  const std::string text = "这不是字体\n";
  const std::vector<bad_case> cases{
      {"no-cmap", testing::font_with({}), "no 'cmap' table"},
      {"cmap-cut", testing::font_with({{"cmap", bytes{0, 0}}}), "'cmap' table holds no subtables"},
      {"cmap-empty", testing::font_with({{"cmap", testing::cmap_table({})}}),
       "'cmap' table holds no subtables"},
      {"cmap-refused",
       testing::font_with_cmap({{3, 1, broken_format4()}, {3, 10, {}}, {0, 3, unknown_format()}}),
       ": 'cmap' subtable 1 (platform 3, encoding 1, format 4) cannot be decoded, nor can the "
       "other 2 of the 'cmap' table"},
      {"cmap-refused-one", testing::font_with_cmap({{0, 3, unknown_format()}}),
       ": 'cmap' subtable 1 (platform 0, encoding 3, format 7) cannot be decoded, and the 'cmap' "
       "table holds no other"},
      {"no-unicode",
       testing::font_with_cmap({{1, 0, testing::format0({{0x41, 1}})},
                                {3, 4, testing::format4({{0xA440, 1}})},
                                {0, 5, testing::format14({0x4E00})}}),
       ": the 'cmap' table holds no Unicode character map (platform 0, or platform 3 with "
       "encoding 0, 1 or 10), so no character can be counted"},
      {"text", bytes(text.begin(), text.end()), "cannot be read as a font"},
      {"empty", {}, "cannot be read as a font"},
  };
  for (const auto& c : cases) {
    const auto path = font_file(c.name, c.data);
    const auto error = error_of([&] { font_import(path); });
    EXPECT_EQ(error.rfind(path_text(path) + ": ", 0), 0u) << error;
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.name << ": " << error;
  }
  const auto dir = testing::fresh_directory("font-dir");
  EXPECT_NE(error_of([&] { font_import(dir); }).find("is a directory"), std::string::npos);
  EXPECT_NE(error_of([&] { font_import(dir / "missing.ttf"); }).find("cannot open"),
            std::string::npos);
}

TEST(FontImport, ShowsProgressFirstEvenWhenTheFileFails) {
  const auto path = testing::fresh_directory("font-progress") / "字体 ä.ttf";
  testing::write_file(path, std::string("not a font"));
  std::vector<std::string> shown;
  const auto error = error_of([&] {
    font_import(path, [&](std::string_view title, std::string_view message) {
      shown.emplace_back(title);
      shown.emplace_back(message);
    });
  });
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(shown, (std::vector<std::string>{"Progress", "Loaded file: " + path_text(path)}));
}

TEST(FontImport, OpensNonAsciiPaths) {
  const auto dir = testing::fresh_directory("font-名字");
  const auto path = dir / "思源 Ⅱ.ttf";
  testing::write_file(path, testing::font_with_cmap({{3, 1, testing::format4({{0x4E00, 1}})}}));
  EXPECT_EQ(read_all(font_import(path)), codes{0x4E00});
}

// tests/core/data/make_woff2.py made the file with fontTools.
TEST(FontImport, ReadsWoff2) {
  const auto font = font_import(std::filesystem::path(KORVASTO_TEST_DATA) / "tiny.woff2");
  EXPECT_EQ(read_all(font), (codes{0x3400, 0x4E2D, 0x56FD}));
  EXPECT_EQ(font.face_name(), "Tiny WOFF2 Regular");
}

TEST(FontImport, CollectionsOpenTheirFirstMember) {
  const auto first = testing::font_with_cmap({{3, 1, testing::format4({{0x4E00, 1}})}});
  const auto second = testing::font_with_cmap({{3, 1, testing::format4({{0x4E01, 1}})}});
  const auto path = testing::fresh_directory("font-ttc") / "pair.ttc";
  testing::write_file(path, testing::collection({first, second}));
  EXPECT_EQ(read_all(font_import(path)), codes{0x4E00});
}

// Old Macintosh fonts carry other versions in their header, and a member of
// a collection may carry any: only the tables read can make a font fail.
TEST(FontImport, ReadsEveryVersionAFontMayCarry) {
  const auto font = testing::font_with_cmap({{3, 1, testing::format4({{0x4E00, 1}})}});
  const auto dir = testing::fresh_directory("font-versions");
  const auto versioned = [&](bytes data, std::size_t at, std::uint32_t version) {
    for (int i = 0; i < 4; ++i) data[at + i] = static_cast<std::uint8_t>(version >> (24 - 8 * i));
    return data;
  };
  const auto pair = testing::collection({font, font});
  const std::vector<std::pair<std::string, bytes>> cases{
      {"version-2.ttf", versioned(font, 0, 0x00020000)},
      {"keyboard.ttf", versioned(font, 0, 0xA56B6264)},
      {"last-resort.ttf", versioned(font, 0, 0xA56C7374)},
      {"member.ttc", versioned(pair, 12 + 2 * 4, 0x61626364)},
  };
  for (const auto& [name, data] : cases) {
    testing::write_file(dir / name, data);
    EXPECT_EQ(read_all(font_import(dir / name)), codes{0x4E00}) << name;
  }
  testing::write_file(dir / "other.ttf", versioned(font, 0, 0x61626364));
  EXPECT_NE(error_of([&] { font_import(dir / "other.ttf"); }).find("cannot be read as a font"),
            std::string::npos);
}

TEST(FontImport, FaceNumbersBeyondSixteenBitsAreNoFace) {
  const auto member = testing::font_with_cmap({{3, 1, testing::format4({{0x4E00, 1}})}});
  const auto path = testing::fresh_directory("font-ttc-index") / "pair.ttc";
  testing::write_file(path, testing::collection({member, member}));
  std::vector<long> numbers{0x10000, 0x10001};
  // FreeType would read 2^32 + 1 as face 1.
  if constexpr (sizeof(long) > 4) numbers.push_back(static_cast<long>((std::int64_t{1} << 32) + 1));
  for (const auto number : numbers) {
    const auto error = error_of([&] { font_import_face(path, number); });
    EXPECT_NE(error.find("pair.ttc: has no face " + std::to_string(number) + " (it holds 2)"),
              std::string::npos)
        << error;
  }
}

#ifndef _WIN32
// A font shortened by another program while it is read is refused, not a
// crash, whether that happens before its face is opened or while its codes
// are read.
TEST(FontImport, AFileShortenedWhileReadIsRefused) {
  std::vector<testing::group> groups;
  for (char_code code = 0x4E00; code < 0x4E00 + 2 * 4000; code += 2)
    groups.push_back({code, code, 1});
  const auto data = testing::font_with_cmap({{3, 10, testing::format12(groups)}});
  const auto path = font_file("shortened", data);
  const auto shorten = [&] { std::filesystem::resize_file(path, 0); };
  const auto expect = [&](const std::string& error) {
    EXPECT_NE(error.find("shortened.ttf: changed while it was read"), std::string::npos) << error;
  };
  {
    const korvasto::font_file file(path);
    shorten();
    expect(error_of([&] { file.face(0); }));
  }
  testing::write_file(path, data);
  const auto font = font_import(path);
  shorten();
  expect(error_of([&] { read_all(font); }));
}

// A collection that another program replaces by rename once its faces are
// listed (as font managers and package upgrades do) is counted from the
// file that was listed: every member of it, never the new file's bytes.
// korvasto-cli shares the one open file among the jobs that count a
// collection's faces on several threads.
TEST(FontImport, EveryFaceComesFromTheFileListed) {
  std::vector<bytes> members;
  for (int member = 0; member < 12; ++member) {
    members.push_back(testing::named_font("Member " + std::to_string(member),
                                          {{0x4E00, 0x4E00 + static_cast<char_code>(member), 1}}));
  }
  const auto path = font_file("renamed", testing::collection(members));
  const korvasto::font_file file(path);
  ASSERT_EQ(file.face_count(), 12);
  const auto other = path.parent_path() / "other.ttf";
  testing::write_file(other, testing::named_font("Other", {{0x41, 0x5A, 1}}));
  std::filesystem::rename(other, path);
  // A thread of its own reads through a descriptor of its own.
  const auto again = file.for_another_thread();
  std::vector<std::string> names(12);
  std::vector<codes> got(12);
  {
    std::vector<std::jthread> threads;
    for (int thread = 0; thread < 4; ++thread) {
      threads.emplace_back([&, thread] {
        for (int face = thread; face < 12; face += 4) {
          const auto font = (thread % 2 == 0 ? file : again).face(face);
          names[face] = font.face_name();
          got[face] = read_all(font);
        }
      });
    }
  }
  for (int face = 0; face < 12; ++face) {
    EXPECT_EQ(names[face], "Member " + std::to_string(face) + " Regular");
    EXPECT_EQ(got[face].size(), static_cast<std::size_t>(face) + 1) << face;
  }
  EXPECT_EQ(font_face_count(path), 1);
}
#endif

}  // namespace
}  // namespace korvasto
