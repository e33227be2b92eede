// korvasto-cli on the checks a font's maker makes before a release: the
// characters mapped to empty glyphs beside each count, --empty, and the code
// pages a face declares against what it covers.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "tests/support/cli_output.h"
#include "tests/support/cli_runner.h"
#include "tests/support/font_builder.h"
#include "tests/support/list_files.h"

namespace korvasto {
namespace {

namespace fs = std::filesystem;
using testing::csv_field;
using testing::line_starting;
using testing::run_cli;

const fs::path cff = fs::path(KORVASTO_TEST_DATA) / "empty-glyphs.otf";

TEST(ReleaseChecks, EmptyGlyphsStandBesideTheCounts) {
  const auto dir = testing::fresh_directory("cli-empty");
  const std::vector<std::string> lists{"--lists", KORVASTO_LISTS};
  // CFF outlines are checked as TrueType ones are; --check-cff is still
  // taken, and changes nothing.
  const auto plain = run_cli(dir, {"--lists", KORVASTO_LISTS, cff.string()});
  EXPECT_EQ(plain.out.find("Empty glyphs: not checked"), std::string::npos) << plain.out;
  auto args = lists;
  args.push_back("--check-cff");
  args.push_back(cff.string());
  const auto text = run_cli(dir, args);
  ASSERT_EQ(text.exit_code, 0) << text.err;
  EXPECT_EQ(text.out, plain.out);
  EXPECT_TRUE(line_starting(text.out, "CJK Unified Ideographs  ").ends_with("%  (5 empty)"))
      << text.out;
  // U+3000 maps to an empty glyph, but draws nothing by nature.
  EXPECT_TRUE(line_starting(text.out, "CJK Symbols and Punctuation ").ends_with("1.5%"))
      << text.out;

  args.insert(args.begin(), "--json");
  const auto json = run_cli(dir, args);
  EXPECT_NE(json.out.find("{\"key\": \"basic\", \"count\": 10, \"size\": 20989, \"entries\": "
                          "20989, \"empty\": 5}"),
            std::string::npos)
      << json.out;
  EXPECT_NE(json.out.find("\"empty_checked\": true"), std::string::npos);

  args[0] = "--csv";
  const auto csv = run_cli(dir, args);
  EXPECT_EQ(csv_field(csv.out, "basic empty"), "5");
  EXPECT_EQ(csv_field(csv.out, "cjk-symbols empty"), "0");
  EXPECT_EQ(csv_field(csv.out, "basic"), "10");

  const auto listed = run_cli(dir, {"--lists", KORVASTO_LISTS, "--empty", "basic", cff.string()});
  ASSERT_EQ(listed.exit_code, 0) << listed.err;
  EXPECT_EQ(listed.out, "丁\n七\n上\n下\n丐\n");
  const auto none = run_cli(dir, {"--lists", KORVASTO_LISTS, "--empty", "ext-b", cff.string()});
  EXPECT_EQ(none.exit_code, 0);
  EXPECT_EQ(none.out, "");
}

// The own row of --has counts its empty characters too, and --empty chars
// lists them.
TEST(ReleaseChecks, TheOwnRowHasItsEmptyCharacters) {
  const auto dir = testing::fresh_directory("cli-empty-own");
  const auto ttf = (fs::path(KORVASTO_TEST_DATA) / "empty-glyphs.ttf").string();
  const std::vector<std::string> has{"--lists", KORVASTO_LISTS, "--has", "一丁七万", ttf};
  const auto text = run_cli(dir, has);
  ASSERT_EQ(text.exit_code, 0) << text.err;
  // 万 maps to glyph 0: not covered, so not empty either.
  EXPECT_TRUE(line_starting(text.out, "一丁七万 ").ends_with(" 75.0%  (2 empty)")) << text.out;
  auto args = has;
  args.insert(args.begin(), "--json");
  EXPECT_NE(run_cli(dir, args).out.find("\"count\": 3, \"size\": 4, \"empty\": 2}"),
            std::string::npos);
  args[0] = "--csv";
  EXPECT_EQ(csv_field(run_cli(dir, args).out, "chars empty"), "2");
  args[0] = "--empty";
  args.insert(args.begin() + 1, "chars");
  EXPECT_EQ(run_cli(dir, args).out, "丁\n七\n");
}

TEST(ReleaseChecks, EmptyTakesOneRowOfOneFaceAsText) {
  const auto dir = testing::fresh_directory("cli-empty-usage");
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases{
      {{"--empty", "basic", "--json", "a.ttf"},
       "--empty prints text: give it without --json or --csv"},
      {{"--empty", "basic", "--missing", "basic", "a.ttf"},
       "give one of --missing and --empty, once"},
      {{"--empty", "nothing", "a.ttf"}, "unknown key nothing for --empty; the keys are "},
      {{"--empty", "basic", "a.ttf", "b.ttf"},
       "--empty works on one face: give one font file or family"},
  };
  for (const auto& [args, message] : cases) {
    const auto result = run_cli(dir, args);
    EXPECT_EQ(result.exit_code, 2);
    EXPECT_EQ(result.err.rfind("korvasto-cli: " + message, 0), 0u) << result.err;
  }
}

TEST(ReleaseChecks, AColourFontSaysItsGlyphsWereNotChecked) {
  const auto dir = testing::fresh_directory("cli-empty-colour");
  testing::write_lists(dir, "中\n国\n");
  const auto cmap = testing::cmap_table({{3, 1, testing::format4({{0x4E2D, 1}})}});
  testing::write_file(dir / "colour.ttf",
                      testing::font_with({{"cmap", cmap}, {"COLR", testing::bytes(14)}}));
  EXPECT_NE(run_cli(dir, {"colour.ttf"})
                .out.find("\nEmpty glyphs: not checked, since the font has colour glyphs.\n"),
            std::string::npos);
  const auto json = run_cli(dir, {"--json", "colour.ttf"}).out;
  EXPECT_NE(json.find("\"entries\": 2, \"empty\": null}"), std::string::npos) << json;
  EXPECT_NE(json.find("\"empty_checked\": false, \"empty_not_checked\": \"the font has colour "
                      "glyphs\""),
            std::string::npos)
      << json;
  EXPECT_EQ(csv_field(run_cli(dir, {"--csv", "colour.ttf"}).out, "basic empty"), "");
}

// A WOFF copy of empty-glyphs.ttf in which table `broken` claims to be
// packed, so that it does not unpack.
testing::bytes woff_with_unpackable(const std::string& broken) {
  std::ifstream in(fs::path(KORVASTO_TEST_DATA) / "empty-glyphs.ttf", std::ios::binary);
  auto woff = testing::woff(testing::bytes(std::istreambuf_iterator<char>(in), {}));
  const std::size_t tables = (woff[12] << 8) | woff[13];
  for (std::size_t t = 0; t < tables; ++t) {
    const auto entry = 44 + 20 * t;
    if (std::string(woff.begin() + entry, woff.begin() + entry + 4) != broken) continue;
    woff[entry + 15] += 8;  // origLength past compLength
  }
  return woff;
}

// Only the tables that the counts need can fail a face: one that only the
// name or a release check reads leaves that undone, and the face is counted.
TEST(ReleaseChecks, ATableOnlyAChecksReadsCannotFailTheFace) {
  const auto dir = testing::fresh_directory("cli-check-tables");
  testing::write_lists(dir, "中\n国\n");
  struct broken_table {
    std::string tag;
    std::string says;  // a line of the text output
  };
  const std::vector<broken_table> cases{
      {"OS/2",
       "Code pages: the font's 'OS/2' table cannot be read (its WOFF 'OS/2' table cannot be "
       "unpacked), so it declares none."},
      {"loca",
       "Empty glyphs: not checked, since a table the check reads cannot be read (its WOFF "
       "'loca' table cannot be unpacked)."},
      {"name", "GB/T 2312"},
  };
  testing::write_file(dir / "font.woff", woff_with_unpackable("none"));
  const auto counts = line_starting(run_cli(dir, {"font.woff"}).out, "CJK Unified Ideographs ");
  ASSERT_NE(counts, "");
  for (const auto& c : cases) {
    testing::write_file(dir / "font.woff", woff_with_unpackable(c.tag));
    const auto text = run_cli(dir, {"font.woff"});
    ASSERT_EQ(text.exit_code, 0) << c.tag << ": " << text.err;
    EXPECT_EQ(text.err, "") << c.tag;
    EXPECT_EQ(line_starting(text.out, "CJK Unified Ideographs ").substr(0, 60),
              counts.substr(0, 60))
        << c.tag << "\n"
        << text.out;
    EXPECT_NE(line_starting(text.out, c.says), "") << c.tag << "\n" << text.out;
    // The name alone is left empty.
    EXPECT_EQ(line_starting(text.out, "font.woff").find("Empty Glyphs"),
              c.tag == "name" ? std::string::npos : std::string("font.woff: ").size())
        << text.out;
  }
  testing::write_file(dir / "font.woff", woff_with_unpackable("OS/2"));
  EXPECT_NE(run_cli(dir, {"--json", "font.woff"})
                .out.find("\"code_pages\": {\"os2\": false, \"os2_not_read\": \"its WOFF 'OS/2' "
                          "table cannot be unpacked\", \"936\""),
            std::string::npos);
}

testing::bytes os2(std::uint32_t code_pages) {
  testing::bytes table(86);
  table[1] = 1;
  for (int i = 0; i < 4; ++i) table[78 + i] = static_cast<std::uint8_t>(code_pages >> (24 - 8 * i));
  return table;
}

// Each list holds 中 and 国; the font maps 中 alone, and declares 936 and
// 932: it is chosen for Simplified Chinese, and shows gaps.
TEST(ReleaseChecks, CodePagesDeclaredAgainstCovered) {
  const auto dir = testing::fresh_directory("cli-code-pages");
  testing::write_lists(dir, "中\n国\n", {{"big5", "中\n"}});
  const auto cmap = testing::cmap_table({{3, 1, testing::format4({{0x4E2D, 1}})}});
  testing::write_file(dir / "font.ttf",
                      testing::font_with({{"cmap", cmap}, {"OS/2", os2(1 << 18 | 1 << 17)}}));
  const auto text = run_cli(dir, {"font.ttf"});
  ASSERT_EQ(text.exit_code, 0) << text.err;
  EXPECT_TRUE(text.out.ends_with(
      "Code page 936 (Simplified Chinese): declared, does not cover all of GB/T 2312\n"
      "  The font declares code page 936 but does not cover all of GB/T 2312, so Windows "
      "programs may choose it for Simplified Chinese and show gaps.\n"
      "Code page 950 (Traditional Chinese): not declared, covers all of 五大码\n"
      "  The font covers all of 五大码 but does not declare code page 950, so Windows programs "
      "may not choose it for Traditional Chinese.\n"
      "Code page 932 (Japanese): declared\n"
      "Code page 949 (Korean): not declared\n"))
      << text.out;
  const auto json = run_cli(dir, {"--json", "font.ttf"}).out;
  EXPECT_NE(json.find("\"code_pages\": {\"os2\": true, \"936\": {\"declared\": true, \"covered\": "
                      "false}, \"950\": {\"declared\": false, \"covered\": true}, \"932\": "
                      "{\"declared\": true}, \"949\": {\"declared\": false}}}\n"),
            std::string::npos)
      << json;
  const auto csv = run_cli(dir, {"--csv", "font.ttf"}).out;
  EXPECT_EQ(csv_field(csv, "cp936 declared") + csv_field(csv, "cp936 covered") +
                csv_field(csv, "cp950 declared") + csv_field(csv, "cp950 covered"),
            "truefalsefalsetrue");
}

}  // namespace
}  // namespace korvasto
