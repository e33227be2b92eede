// korvasto-cli --diff: the rows whose counts changed between two fonts, and
// every code point added or removed, as merged runs.
#include <gtest/gtest.h>

#include "tests/support/cli_runner.h"
#include "tests/support/font_builder.h"
#include "tests/support/list_files.h"

namespace korvasto {
namespace {

namespace fs = std::filesystem;

using testing::run_cli;

// Every list holds 中 and 国. old.ttf maps a to c, 中 and 国; new.ttf drops
// b and 国 and adds 㐀 and 丁丂.
fs::path workspace(const std::string& name) {
  const auto dir = testing::fresh_directory("cli-diff-" + name);
  testing::write_lists(dir, "中\n国\n");
  const auto old_font =
      testing::named_font("Old", {{'a', 'c', 1}, {0x4E2D, 0x4E2D, 4}, {0x56FD, 0x56FD, 5}});
  const auto new_font = testing::named_font("New", {{'a', 'a', 1},
                                                    {'c', 'c', 2},
                                                    {0x3400, 0x3400, 3},
                                                    {0x4E01, 0x4E02, 4},
                                                    {0x4E2D, 0x4E2D, 6}});
  testing::write_file(dir / "old.ttf", old_font);
  testing::write_file(dir / "new.ttf", new_font);
  testing::write_file(dir / "old.ttc", testing::collection({old_font, new_font}));
  testing::write_file(dir / "new.ttc", testing::collection({new_font, old_font}));
  return dir;
}

TEST(FontDiff, TextNamesTheChangedRowsThenTheRunsByBlock) {
  const auto dir = workspace("text");
  const auto result = run_cli(dir, {"--diff", "old.ttf", "new.ttf"});
  ASSERT_EQ(result.exit_code, 0) << result.err;
  EXPECT_TRUE(
      result.out.starts_with("--- old.ttf, face 0: Old Regular\n"
                             "+++ new.ttf, face 0: New Regular\n"
                             "gb2312  2 → 1  (+0 −1)\n"))
      << result.out;
  EXPECT_NE(result.out.find("\ngb18030  2 → 4  (+3 −1)\n"), std::string::npos);
  EXPECT_NE(result.out.find("\ngb18030-2022-3  2 → 4  (+3 −1)\n"), std::string::npos);
  EXPECT_NE(result.out.find("\nbasic  2 → 3  (+2 −1)\next-a  0 → 1  (+1 −0)\n"), std::string::npos);
  EXPECT_EQ(result.out.find("\nkangxi "), std::string::npos);  // unchanged
  // A row whose count stayed while a character came and another went.
  const auto kept = run_cli(dir, {"--has", "国丁", "--diff", "old.ttf", "new.ttf"});
  EXPECT_NE(kept.out.find("\nchars  1 → 1  (+1 −1)\n"), std::string::npos) << kept.out;
  EXPECT_TRUE(
      result.out.ends_with("Added: 3 code points\n"
                           "  CJK Unified Ideographs Extension A\n"
                           "    U+3400  㐀\n"
                           "  CJK Unified Ideographs\n"
                           "    U+4E01..U+4E02  丁丂\n"
                           "Removed: 2 code points\n"
                           "  Outside the counted blocks\n"
                           "    U+0062  b\n"
                           "  CJK Unified Ideographs\n"
                           "    U+56FD  国\n"))
      << result.out;
  const auto codes = run_cli(dir, {"--diff", "old.ttf", "new.ttf", "--code-points"});
  // An option between --diff and its fonts is read as one.
  EXPECT_EQ(run_cli(dir, {"--diff", "--code-points", "old.ttf", "new.ttf"}).out, codes.out);
  EXPECT_TRUE(
      codes.out.ends_with("  CJK Unified Ideographs\n    U+4E01\n    U+4E02\n"
                          "Removed: 2 code points\n  Outside the counted blocks\n    U+0062\n"
                          "  CJK Unified Ideographs\n    U+56FD\n"))
      << codes.out;
  const auto same = run_cli(dir, {"--diff", "old.ttf", "old.ttf"});
  EXPECT_TRUE(
      same.out.ends_with("No row changed.\nAdded: 0 code points\n"
                         "Removed: 0 code points\n"))
      << same.out;
}

TEST(FontDiff, JsonHoldsEveryRowAndTheRuns) {
  const auto dir = workspace("json");
  const auto result = run_cli(dir, {"--json", "--has", "国丁", "--diff", "old.ttf", "new.ttf"});
  ASSERT_EQ(result.exit_code, 0) << result.err;
  const auto& out = result.out;
  EXPECT_TRUE(
      out.starts_with("{\"old\": {\"file\": \"old.ttf\", \"index\": 0, \"name\": \"Old "
                      "Regular\"}, \"new\": {\"file\": \"new.ttf\", \"index\": 0, "
                      "\"name\": \"New Regular\"}, \"rows\": [{\"key\": \"gb2312\", "
                      "\"old\": 2, \"new\": 1, \"added\": 0, \"removed\": 1}, "))
      << out;
  EXPECT_NE(out.find("{\"key\": \"kangxi\", \"old\": 0, \"new\": 0, \"added\": 0, \"removed\": 0}"),
            std::string::npos);
  EXPECT_NE(out.find("{\"key\": \"chars\", \"old\": 1, \"new\": 1, \"added\": 1, \"removed\": 1}]"),
            std::string::npos);
  EXPECT_TRUE(
      out.ends_with("\"added\": [[13312, 13312], [19969, 19970]], "
                    "\"removed\": [[98, 98], [22269, 22269]]}\n"))
      << out;
  EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1);
}

// A release that loses variation sequences: the rows and the sequences say
// so, in text and JSON; only those of characters a face maps count.
TEST(FontDiff, VariationSequencesAddedAndRemoved) {
  const auto dir = testing::fresh_directory("diff-sequences");
  testing::write_lists(dir, "中\n国\n");
  const auto codes = testing::format4({{0x4E00, 1}, {0x4E2D, 2}, {0x56FD, 3}});
  testing::write_file(
      dir / "old.ttf",
      testing::font_with_cmap({{3, 1, codes}, {0, 5, testing::format14({0x4E00, 0x4E2D})}}));
  testing::write_file(
      dir / "new.ttf",
      testing::font_with_cmap({{3, 1, codes}, {0, 5, testing::format14({0x56FD, 0x9FA0})}}));
  const auto text = run_cli(dir, {"--diff", "old.ttf", "new.ttf"});
  ASSERT_EQ(text.exit_code, 0) << text.err;
  EXPECT_NE(text.out.find("\nbasic  sequences +1 −2\n"), std::string::npos) << text.out;
  EXPECT_NE(text.out.find("\ngb2312  sequences +1 −1\n"), std::string::npos) << text.out;
  EXPECT_TRUE(
      text.out.ends_with("Sequences added: 1\n    U+56FD U+FE00\nSequences removed: 2\n"
                         "    U+4E00 U+FE00\n    U+4E2D U+FE00\n"))
      << text.out;
  const auto json = run_cli(dir, {"--json", "--diff", "old.ttf", "new.ttf"});
  EXPECT_NE(json.out.find("{\"key\": \"basic\", \"old\": 3, \"new\": 3, \"added\": 0, "
                          "\"removed\": 0, \"sequences_added\": 1, \"sequences_removed\": 2}"),
            std::string::npos)
      << json.out;
  EXPECT_TRUE(
      json.out.ends_with(", \"sequences_added\": [\"U+56FD U+FE00\"], "
                         "\"sequences_removed\": [\"U+4E00 U+FE00\", \"U+4E2D U+FE00\"]}\n"))
      << json.out;
}

TEST(FontDiff, CollectionsMemberByMemberOrByIndex) {
  const auto dir = workspace("collections");
  const auto both = run_cli(dir, {"--json", "--diff", "old.ttc", "new.ttc"});
  ASSERT_EQ(both.exit_code, 0) << both.err;
  EXPECT_EQ(std::count(both.out.begin(), both.out.end(), '\n'), 2);
  EXPECT_NE(both.out.find("\n{\"old\": {\"file\": \"old.ttc\", \"index\": 1, \"name\": \"New "
                          "Regular\"}, \"new\": {\"file\": \"new.ttc\", \"index\": 1, "),
            std::string::npos)
      << both.out;
  const auto one = run_cli(dir, {"--diff", "old.ttc", "new.ttc", "--index", "1"});
  EXPECT_TRUE(
      one.out.starts_with("--- old.ttc, face 1: New Regular\n"
                          "+++ new.ttc, face 1: Old Regular\ngb2312  1 → 2  (+1 −0)\n"))
      << one.out;
  const auto uneven = run_cli(dir, {"--diff", "old.ttc", "new.ttf"});
  EXPECT_EQ(uneven.exit_code, 2);
  EXPECT_EQ(uneven.err,
            "korvasto-cli: --diff compares face with face, and old.ttc holds 2 but new.ttf 1; "
            "pick one in both with --index N, or one of each with FILE#N\nTry 'korvasto-cli "
            "--help'.\n");
  // FILE#N: one face of each, the other file's only one, or its own FILE#N.
  const auto picked = run_cli(dir, {"--diff", "old.ttc#1", "new.ttf"});
  EXPECT_TRUE(
      picked.out.starts_with("--- old.ttc, face 1: New Regular\n"
                             "+++ new.ttf, face 0: New Regular\nNo row changed.\n"))
      << picked.out << picked.err;
  // Face 1 of old.ttc is face 0 of new.ttc.
  EXPECT_NE(run_cli(dir, {"--diff", "old.ttc#1", "new.ttc#0"}).out.find("\nNo row changed.\n"),
            std::string::npos);
  EXPECT_TRUE(
      run_cli(dir, {"--diff", "old.ttc#1", "new.ttc#1"})
          .out.starts_with("--- old.ttc, face 1: New Regular\n+++ new.ttc, face 1: Old Regular\n"));
  const auto unpicked = run_cli(dir, {"--diff", "old.ttf", "new.ttc#0"});
  EXPECT_TRUE(unpicked.out.starts_with(
      "--- old.ttf, face 0: Old Regular\n+++ new.ttc, face 0: New Regular\n"));
  EXPECT_EQ(run_cli(dir, {"--diff", "old.ttc", "new.ttc#0"}).err,
            "korvasto-cli: --diff compares one face with one, and old.ttc holds 2; pick one with "
            "old.ttc#N\nTry 'korvasto-cli --help'.\n");
  for (const auto& args :
       std::vector<std::vector<std::string>>{{"--diff", "old.ttf"},
                                             {"--diff", "old.ttf", "new.ttf", "third.ttf"},
                                             {"--csv", "--diff", "old.ttf", "new.ttf"}}) {
    EXPECT_EQ(run_cli(dir, args).exit_code, 2) << ::testing::PrintToString(args);
  }
  EXPECT_EQ(run_cli(dir, {"--diff", "old.ttf", "gone.ttf"}).exit_code, 1);
}

}  // namespace
}  // namespace korvasto
