// What a font's maker checks before a release: the characters mapped to
// glyphs that draw nothing, and the code pages declared against those
// covered.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "core/code_pages.h"
#include "core/code_runs.h"
#include "core/counted_face.h"
#include "core/empty_glyphs.h"
#include "core/get_char.h"
#include "core/missing_char.h"
#include "core/row_codes.h"
#include "tests/support/font_builder.h"

namespace korvasto {
namespace {

namespace fs = std::filesystem;
using codes = std::vector<char_code>;
using testing::bytes;

const fs::path data = KORVASTO_TEST_DATA;

fs::path font_file(const std::string& name, const bytes& font) {
  const auto path = testing::fresh_directory("release-" + name) / (name + ".ttf");
  testing::write_file(path, font);
  return path;
}

// The fixtures of tests/core/data/make_empty_glyphs.py, each mapping U+4E07
// to glyph 0 and U+3000 to an empty glyph, neither of which counts as empty,
// and those of make_header_only_glyphs.py.
TEST(EmptyGlyphs, EachKindOfEmptyGlyphIsFound) {
  struct fixture {
    std::string file;
    codes empty;
    std::size_t han;  // the Han characters it maps to a glyph of its own
  };
  const std::vector<fixture> fixtures{
      {"empty-glyphs.ttf", {0x4E01, 0x4E03}, 4},
      // Read from the transformed 'glyf': no glyph is rebuilt.
      {"empty-glyphs.woff2", {0x4E01, 0x4E03}, 4},
      // Not U+4E0D, whose hint mask is skipped to reach its line, nor
      // U+4E0E, drawn in a subroutine, nor U+4E11, nested too deep to follow.
      {"empty-glyphs.otf", {0x4E01, 0x4E03, 0x4E0A, 0x4E0B, 0x4E10}, 10},
      {"empty-glyphs-cff2.otf", {0x4E01, 0x4E03, 0x4E0A, 0x4E0B}, 7},
      // Glyphs of 0 contours stored as 10 and 12 bytes, and one of length 0:
      // the same three in the font and in its WOFF2.
      {"header-only-glyphs.ttf", {0x4E01, 0x4E02, 0x4E03}, 4},
      {"header-only-glyphs.woff2", {0x4E01, 0x4E02, 0x4E03}, 4},
  };
  for (const auto& f : fixtures) {
    const auto font = font_import(data / f.file);
    const auto empty = find_empty_chars(font);
    EXPECT_EQ(empty.not_checked, "") << f.file;
    EXPECT_EQ(empty.codes, f.empty) << f.file;
    // Counts do not change: the empty ones are covered, glyph 0 is not.
    const auto counts = count_char(font, KORVASTO_LISTS);
    EXPECT_EQ(counts.unicode_char_count[row_position(block_rows, "basic")].second, f.han) << f.file;
  }
}

// A glyph of length 0 in 'loca' and one past its end are empty; a space and
// a filler that draw nothing by nature are not counted.
TEST(EmptyGlyphs, LocaGivesTheLengthAndAGlyphPastItIsEmpty) {
  bytes loca;
  for (const std::uint16_t offset : {0, 8, 16, 16}) {  // glyphs 0 and 1 drawn, 2 empty
    loca.push_back(static_cast<std::uint8_t>(offset >> 8));
    loca.push_back(static_cast<std::uint8_t>(offset));
  }
  const auto cmap = testing::cmap_table(
      {{3, 1,
        testing::format4({{0x3000, 2}, {0x4E00, 1}, {0x4E01, 5}, {0x4E02, 2}, {0xFFA0, 2}})}});
  const auto font = font_import(font_file(
      "loca", testing::font_with({{"cmap", cmap}, {"loca", loca}, {"glyf", bytes(32)}}, 8)));
  EXPECT_EQ(find_empty_chars(font).codes, (codes{0x4E01, 0x4E02}));
}

// Every format the count reads gives the glyph side the same codes: in a
// font whose every glyph is empty, each counted code is an empty one.
TEST(EmptyGlyphs, EveryFormatFindsTheCodesItCounts) {
  const std::vector<testing::group> groups{{0x4E00, 0x4E03, 1}, {0x20000, 0x20001, 10}};
  const std::vector<std::pair<std::string, bytes>> formats{
      {"format0", testing::format0({{0x41, 1}, {0xE9, 2}})},
      {"format2", testing::format2({{0x41, 1}, {0x4E00, 2}, {0x4E2D, 3}, {0x8140, 4}})},
      {"format4", testing::format4({{0x41, 1}, {0x4E00, 2}, {0x4E01, 3}, {0x9FA5, 9}})},
      // The codes past U+FFFF are no codes of a 16-bit format.
      {"format6", testing::format6(0xFFF9, std::vector<std::uint16_t>(16, 3))},
      {"format8", testing::format8(groups)},
      {"format10", testing::format10(0x20000, {1, 0, 3, 4})},
      {"format12", testing::format12(groups)},
      {"format13", testing::format13(groups)},
  };
  constexpr std::uint16_t glyphs = 16;
  const bytes loca(2 * (glyphs + 1), 0);  // every glyph of length 0
  for (const auto& [name, subtable] : formats) {
    const auto cmap = testing::cmap_table({{3, 10, subtable}});
    const auto font = font_import(font_file(
        name, testing::font_with({{"cmap", cmap}, {"loca", loca}, {"glyf", bytes(4)}}, glyphs)));
    codes counted;
    font([&](char_code code) { counted.push_back(code); });
    ASSERT_FALSE(counted.empty()) << name;
    for (const auto code : counted) {
      ASSERT_FALSE(is_white_space(code) || is_ignorable(code)) << name << " " << code;
    }
    EXPECT_EQ(find_empty_chars(font).codes, counted) << name;
  }
}

TEST(EmptyGlyphs, NotCheckedWithoutOutlinesOrWithColourGlyphs) {
  const auto cmap = testing::cmap_table({{3, 1, testing::format4({{0x4E00, 1}})}});
  const std::vector<std::pair<std::vector<testing::table>, std::string>> cases{
      {{{"cmap", cmap}, {"glyf", {}}, {"loca", {}}, {"EBDT", bytes(8)}},
       "the font has no outlines (bitmap glyphs only, or none)"},
      {{{"cmap", cmap}, {"COLR", bytes(14)}}, "the font has colour glyphs"},
      {{{"cmap", cmap}, {"CFF ", bytes(4)}}, "its 'CFF ' table cannot be read"},
  };
  const auto costly = find_empty_chars(font_import(data / "costly-charstrings.otf"));
  EXPECT_EQ(costly.not_checked,
            "its 'CFF ' charstrings take far more work to read than their bytes hold");
  for (const auto& [tables, why] : cases) {
    const auto empty =
        find_empty_chars(font_import(font_file("unchecked", testing::font_with(tables))));
    EXPECT_EQ(empty.not_checked, why);
    EXPECT_TRUE(empty.codes.empty());
  }
}

bytes read_bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The faces of a collection that share one 'CFF ' table, and map other
// glyphs of it, each get their own answer, the same as alone, whichever face
// is checked first and on whichever duplicate of the open file; and whether
// a face is checked at all depends on its glyphs alone.
TEST(EmptyGlyphs, FacesSharingACffTableEachGetTheirOwnAnswer) {
  const auto dir = testing::fresh_directory("release-shared-cff");
  testing::code_map every;
  for (std::uint16_t g = 1; g < 40; ++g) every.push_back({0x4E00 + g, g});
  const auto other = testing::cmap_table({{3, 1, testing::format4(every)}});
  const auto few = testing::cmap_table({{3, 1, testing::format4({{0x4E00, 1}})}});
  const auto empty_of = [&](const std::string& name, const bytes& font, long face) {
    testing::write_file(dir / name, font);
    return find_empty_chars(korvasto::font_file(dir / name).face(face));
  };
  const auto otf = read_bytes(data / "empty-glyphs.otf");
  const auto alone = empty_of("alone.ttc", testing::collection_sharing(otf, {other}), 0).codes;
  EXPECT_FALSE(alone.empty());
  testing::write_file(dir / "shared.ttc", testing::collection_sharing(otf, {std::nullopt, other}));
  const korvasto::font_file shared(dir / "shared.ttc");
  const auto another = shared.for_another_thread();
  EXPECT_EQ(find_empty_chars(another.face(1)).codes, alone);
  EXPECT_EQ(find_empty_chars(shared.face(0)).codes,
            (codes{0x4E01, 0x4E03, 0x4E0A, 0x4E0B, 0x4E10}));
  EXPECT_EQ(find_empty_chars(shared.face(1)).codes, alone);

  const auto costly = read_bytes(data / "costly-charstrings.otf");
  const std::string too_costly =
      "its 'CFF ' charstrings take far more work to read than their bytes hold";
  for (const bool few_first : {true, false}) {
    testing::write_file(dir / "costly.ttc", testing::collection_sharing(costly, {{}, few}));
    const korvasto::font_file file(dir / "costly.ttc");
    std::string says[2];
    for (const long face : few_first ? std::vector<long>{1, 0} : std::vector<long>{0, 1}) {
      says[face] = find_empty_chars(file.face(face)).not_checked;
    }
    EXPECT_EQ(says[0], too_costly) << few_first;
    EXPECT_EQ(says[1], "") << few_first;
  }
}

TEST(EmptyGlyphs, EmptyInRowCountsAsTheRowDoes) {
  const auto lists = load_character_lists(KORVASTO_LISTS);
  const std::vector<char_code> empty{0x3400, 0x4E01, 0x4E03, 0x20000};
  const auto in_row = [&](std::string_view key) { return row_codes(key, lists).among(empty); };
  EXPECT_EQ(in_row("basic"), (codes{0x4E01, 0x4E03}));
  EXPECT_EQ(in_row("gb2312"), (codes{0x4E01, 0x4E03}));
  EXPECT_EQ(in_row("gb18030"), (codes{0x3400, 0x4E01, 0x4E03}));
  EXPECT_EQ(in_row("ext-b"), (codes{0x20000}));
  EXPECT_THROW(in_row("nothing"), std::invalid_argument);
  // The own row counts its characters, wherever they lie.
  const auto own = own_chars_of_text("丁U+20000");
  EXPECT_EQ(row_codes(own_chars_key, lists, &own).among(empty), (codes{0x4E01, 0x20000}));
  EXPECT_THROW(in_row(own_chars_key), std::invalid_argument);
}

// One count gives what the caller asks for and no more: the release checks
// and the kept codes only on request, the own row from the same reading.
TEST(CountFace, GivesWhatTheRequestAsksFor) {
  const auto lists = load_character_lists(KORVASTO_LISTS);
  const auto entries = countable_entries(lists);
  const auto face = font_import(data / "empty-glyphs.ttf");
  const auto own = own_chars_of_text("丁七U+10FFFF");
  const auto plain = count_face(face, "a.ttf", 2, {lists, entries, nullptr, false, false});
  EXPECT_EQ(plain.file, "a.ttf");
  EXPECT_EQ(plain.index, 2);
  EXPECT_EQ(plain.name, face.face_name());
  EXPECT_EQ(plain.counts.unicode_char_count[2].second,
            count_char(face, lists).unicode_char_count[2].second);
  EXPECT_FALSE(plain.chars);
  EXPECT_TRUE(plain.codes.empty());
  EXPECT_TRUE(plain.empty.codes.empty());

  const auto full = count_face(face, "a.ttf", 0, {lists, entries, &own, true, true});
  ASSERT_TRUE(full.chars);
  EXPECT_EQ(full.chars->count, 2u);
  EXPECT_EQ(full.chars->size, 3u);
  EXPECT_EQ(full.empty.codes, (codes{0x4E01, 0x4E03}));
  EXPECT_EQ(full.chars_empty, 2u);
  // The codes kept are those the face maps, joined into ascending runs.
  std::vector<code_run> mapped;
  face([&](code_run run) { mapped.push_back(run); });
  join_runs(mapped);
  ASSERT_EQ(full.codes.size(), mapped.size());
  for (std::size_t i = 0; i < mapped.size(); ++i) {
    EXPECT_EQ(full.codes[i].first, mapped[i].first);
    EXPECT_EQ(full.codes[i].last, mapped[i].last);
  }
}

bytes os2(std::uint16_t version, std::uint32_t code_pages) {
  bytes table(86);
  table[1] = static_cast<std::uint8_t>(version);
  for (int i = 0; i < 4; ++i) table[78 + i] = static_cast<std::uint8_t>(code_pages >> (24 - 8 * i));
  return table;
}

// Each way the declaration and the coverage of 936 and 950 can disagree.
TEST(CodePages, DeclaredAgainstCovered) {
  const auto lists = load_character_lists(KORVASTO_LISTS);
  const auto entries = countable_entries(lists);
  coverage gb_only;
  gb_only.cjk_char_count = entries.sets;
  gb_only.cjk_char_count[row_position(set_rows, "big5")].second -= 1;
  constexpr std::uint32_t cp932 = 1 << 17, cp936 = 1 << 18, cp949 = 1 << 19, cp950 = 1 << 20;
  struct page_case {
    std::optional<bytes> table;
    bool declared[4];
    bool covered[2];
    bool advice[2];
  };
  const std::vector<page_case> cases{
      // Covers GB/T 2312 and not all of Big5; declares both.
      {os2(1, cp936 | cp950), {true, true, false, false}, {true, false}, {false, true}},
      // Declares neither: it is passed over for Simplified Chinese.
      {os2(4, cp932 | cp949), {false, false, true, true}, {true, false}, {true, false}},
      // Version 0 has no code-page field, whatever its bytes say.
      {os2(0, cp936), {false, false, false, false}, {true, false}, {true, false}},
      {std::nullopt, {false, false, false, false}, {true, false}, {true, false}},
      // Too short for the field.
      {bytes{0, 1, 0, 0}, {false, false, false, false}, {true, false}, {true, false}},
  };
  for (std::size_t c = 0; c < cases.size(); ++c) {
    const auto& table = cases[c].table;
    const auto pages =
        check_code_pages(table ? std::optional(os2_of(*table)) : std::nullopt, gb_only, entries);
    EXPECT_EQ(pages.has_os2, cases[c].table.has_value()) << c;
    for (std::size_t p = 0; p < 4; ++p) {
      EXPECT_EQ(pages.pages[p].declared, cases[c].declared[p])
          << c << ", " << pages.pages[p].number;
    }
    for (std::size_t p = 0; p < 2; ++p) {
      EXPECT_EQ(pages.pages[p].covered, cases[c].covered[p]) << c;
      EXPECT_EQ(!code_page_advice(pages.pages[p]).empty(), cases[c].advice[p]) << c;
    }
    EXPECT_FALSE(pages.pages[2].covered.has_value());
  }
  const auto pages = check_code_pages(os2_of(os2(1, cp950)), gb_only, entries);
  EXPECT_EQ(code_page_advice(pages.pages[0]),
            "covers all of GB/T 2312 but does not declare code page 936, so Windows programs may "
            "not choose it for Simplified Chinese.");
  EXPECT_EQ(code_page_advice(pages.pages[1]),
            "declares code page 950 but does not cover all of 五大码, so Windows programs may "
            "choose it for Traditional Chinese and show gaps.");
}

}  // namespace
}  // namespace korvasto
