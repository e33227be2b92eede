// korvasto-cli --stack: the fonts as one face, a fallback chain in the
// order given, each character counted once, from the first face that maps
// it.
#include <gtest/gtest.h>

#include "tests/support/cli_runner.h"
#include "tests/support/font_builder.h"
#include "tests/support/list_files.h"

namespace korvasto {
namespace {

namespace fs = std::filesystem;

using testing::lines_of;
using testing::run_cli;

// Every list holds 中国丁丂. alpha.ttf maps a, 中 and 国; beta.ttf 中, 丁 and
// 𠮷; gamma.ttc, a collection of two, 国, 丁, 㐀 and b in its face 1.
fs::path workspace(const std::string& name) {
  const auto dir = testing::fresh_directory("cli-stack-" + name);
  testing::write_lists(dir, "中\n国\n丁\n丂\n");
  testing::write_file(
      dir / "alpha.ttf",
      testing::named_font("Alpha", {{'a', 'a', 1}, {0x4E2D, 0x4E2D, 2}, {0x56FD, 0x56FD, 3}}));
  testing::write_file(dir / "beta.ttf", testing::named_font("Beta", {{0x4E01, 0x4E01, 1},
                                                                     {0x4E2D, 0x4E2D, 2},
                                                                     {0x20BB7, 0x20BB7, 3}}));
  testing::write_file(dir / "gamma.ttc",
                      testing::collection({testing::named_font("Unused", {{'z', 'z', 1}}),
                                           testing::named_font("Gamma", {{'b', 'b', 1},
                                                                         {0x3400, 0x3400, 2},
                                                                         {0x4E01, 0x4E01, 3},
                                                                         {0x56FD, 0x56FD, 4}})}));
  return dir;
}

// The line of the row named `name`, or "".
std::string row(const std::string& out, const std::string& name) {
  for (const auto& line : lines_of(out)) {
    if (line.starts_with(name + " ")) return line;
  }
  return "";
}

TEST(FontStack, EachCharacterCountsOnceFromTheFirstFaceThatMapsIt) {
  const auto dir = workspace("text");
  const auto result = run_cli(dir, {"--stack", "alpha.ttf", "beta.ttf", "gamma.ttc#1"});
  ASSERT_EQ(result.exit_code, 0) << result.err;
  EXPECT_TRUE(result.out.starts_with(
      "alpha.ttf + beta.ttf + gamma.ttc: Alpha Regular + Beta Regular + Gamma Regular\n"
      "Stack of 3 faces, each character from the first that maps it:\n"
      "  1. alpha.ttf, face 0: Alpha Regular, 3 characters first\n"
      "  2. beta.ttf, face 0: Beta Regular, 2 characters first\n"
      "  3. gamma.ttc, face 1: Gamma Regular, 2 characters first\n"))
      << result.out;
  // 中国丁 of the four; 㐀 and 𠮷 in their blocks.
  EXPECT_TRUE(row(result.out, "GB/T 2312").ends_with("3 /  6763  ███████████████░░░░░  75.0%"))
      << result.out;
  EXPECT_NE(row(result.out, "CJK Unified Ideographs Extension A").find(" 1 /"), std::string::npos);
  EXPECT_NE(row(result.out, "CJK Unified Ideographs Extension B").find(" 1 /"), std::string::npos);
  EXPECT_TRUE(
      result.out.ends_with("Code pages: declared face by face, so a stack declares none.\n"));
  EXPECT_EQ(run_cli(dir, {"--stack", "--missing", "gbk", "alpha.ttf", "beta.ttf"}).out, "丂\n");
  EXPECT_EQ(run_cli(dir, {"--stack", "--missing", "gbk", "--code-points", "gamma.ttc#1"}).out,
            "U+4E02\nU+4E2D\n");
  // Every face of a collection, and --index, as in any run.
  const auto whole = run_cli(dir, {"--stack", "gamma.ttc", "alpha.ttf"});
  EXPECT_NE(whole.out.find("  1. gamma.ttc, face 0: Unused Regular, 1 characters first\n"
                           "  2. gamma.ttc, face 1: Gamma Regular, 4 characters first\n"
                           "  3. alpha.ttf, face 0: Alpha Regular, 2 characters first\n"),
            std::string::npos)
      << whole.out;
}

// "members" says what each face gives first, row by row; the order decides
// it, never the counts of the stack.
TEST(FontStack, JsonNamesTheMembersAndWhatEachGivesFirst) {
  const auto dir = workspace("json");
  const auto forward =
      run_cli(dir, {"--json", "--has", "中𠮷b", "--stack", "alpha.ttf", "beta.ttf", "gamma.ttc#1"});
  ASSERT_EQ(forward.exit_code, 0) << forward.err;
  const auto& out = forward.out;
  EXPECT_NE(out.find("\"chars\": {\"name\": \"中𠮷b\", \"count\": 3, \"size\": 3, \"empty\": 0}"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("\"code_pages\": null, \"members\": [{\"file\": \"alpha.ttf\", \"index\": 0, "
                     "\"name\": \"Alpha Regular\", \"codes\": 3, \"first\": {\"gb2312\": 2, "),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("\"ext-a\": 0, \"compat\": 0, \"ext-b\": 1, "), std::string::npos) << out;
  EXPECT_TRUE(out.ends_with(", \"chars\": 1}}]}\n")) << out;
  EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1);
  const auto backward =
      run_cli(dir, {"--json", "--has", "中𠮷b", "--stack", "gamma.ttc#1", "beta.ttf", "alpha.ttf"});
  EXPECT_NE(backward.out.find("{\"file\": \"alpha.ttf\", \"index\": 0, \"name\": \"Alpha "
                              "Regular\", \"codes\": 1, \"first\": {\"gb2312\": 0, "),
            std::string::npos)
      << backward.out;
  // The same counts whatever the order.
  const auto counts = [](const std::string& json) {
    const auto from = json.find("\"sets\"");
    return json.substr(from, json.find("\"index\"") - from);
  };
  EXPECT_EQ(counts(backward.out), counts(out));
  const auto csv = lines_of(run_cli(dir, {"--csv", "--stack", "alpha.ttf", "beta.ttf"}).out);
  ASSERT_EQ(csv.size(), 2u);
  EXPECT_TRUE(csv[1].starts_with("alpha.ttf + beta.ttf,0,Alpha Regular + Beta Regular,3,"));
  // The code-page columns stay blank.
  EXPECT_TRUE(csv[1].ends_with(",,,,")) << csv[1];
}

// A character's glyph is the one of the face that gives it: a face's empty
// glyph behind another face's ink draws.
TEST(FontStack, EmptyGlyphsAreThoseOfTheFaceThatGivesTheCharacter) {
  const auto dir = workspace("empty");
  const auto ttf = (fs::path(KORVASTO_TEST_DATA) / "empty-glyphs.ttf").string();
  // empty-glyphs.ttf maps 一 and 三 to ink, 丁 and 七 to nothing.
  const auto empty_first = run_cli(dir, {"--stack", "--empty", "basic", ttf, "beta.ttf"});
  EXPECT_EQ(empty_first.out, "丁\n七\n") << empty_first.err;
  const auto ink_first = run_cli(dir, {"--stack", "--empty", "basic", "beta.ttf", ttf});
  EXPECT_EQ(ink_first.out, "七\n") << ink_first.err;
  EXPECT_TRUE(row(run_cli(dir, {"--stack", "beta.ttf", ttf}).out, "CJK Unified Ideographs")
                  .ends_with("  (1 empty)"));
}

TEST(FontStack, UsageErrorsAndFaultsOfAFace) {
  const auto dir = workspace("errors");
  testing::write_file(dir / "broken.ttf", std::string("not a font"));
  struct error_case {
    std::vector<std::string> args;
    int exit_code;
    std::string err;
  };
  const std::vector<error_case> cases{
      {{"--stack", "--rank", "gbk", "alpha.ttf", "beta.ttf"},
       2,
       "korvasto-cli: --stack makes the fonts one face, which --rank cannot sort: give one\n"},
      {{"--stack", "--diff", "alpha.ttf", "beta.ttf"},
       2,
       "korvasto-cli: --diff compares two font files: give it without --family, --installed or "
       "--stack\n"},
      // A stack without one of its faces is another stack: no count at all.
      {{"--stack", "--keep-going", "alpha.ttf", "broken.ttf"}, 1, "korvasto-cli: broken.ttf: "},
      {{"--stack", "alpha.ttf", "gamma.ttc#7"}, 1, "korvasto-cli: gamma.ttc: "},
  };
  for (const auto& c : cases) {
    const auto result = run_cli(dir, c.args);
    const auto shown = ::testing::PrintToString(c.args);
    EXPECT_EQ(result.exit_code, c.exit_code) << shown;
    EXPECT_EQ(result.out, "") << shown;
    EXPECT_EQ(result.err.rfind(c.err, 0), 0u) << shown << ": " << result.err;
  }
}

}  // namespace
}  // namespace korvasto
