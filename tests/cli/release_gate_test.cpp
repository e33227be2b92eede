// korvasto-cli in a release pipeline: --require and --require-kept end a run
// with status 3, --markdown writes a job summary, --badge writes badges.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>

#include "cli/badges.h"
#include "core/file_error.h"
#include "core/utf8.h"
#include "forms/markdown.h"
#include "tests/support/cli_runner.h"
#include "tests/support/font_builder.h"
#include "tests/support/list_files.h"

namespace korvasto {
namespace {

namespace fs = std::filesystem;

using testing::read_text;
using testing::run_cli;

// Every list holds 中 and 国. full.ttf maps both, half.ttf 中 alone.
fs::path workspace(const std::string& name) {
  const auto dir = testing::fresh_directory("cli-gate-" + name);
  testing::write_lists(dir, "中\n国\n");
  testing::write_file(dir / "full.ttf",
                      testing::named_font("Full", {{0x4E2D, 0x4E2D, 1}, {0x56FD, 0x56FD, 2}}));
  testing::write_file(dir / "half.ttf", testing::named_font("Half", {{0x4E2D, 0x4E2D, 1}}));
  return dir;
}

struct gate_case {
  std::vector<std::string> args;
  int exit_code;
  std::string err;
};

TEST(Require, AFaceBelowARequirementEndsTheRunWithStatusThree) {
  const auto dir = workspace("require");
  fs::copy_file(dir / "half.ttf", dir / "half-2.ttf");
  const std::vector<gate_case> cases = {
      {{"--require", "gb2312", "full.ttf"}, 0, ""},
      {{"--require", "gb2312", "half.ttf"},
       3,
       "half.ttf, face 0: gb2312 1 / 2, below 100%: 1 missing\n"},
      {{"--require", "gb2312=50%", "half.ttf"}, 0, ""},
      {{"--require", "gb2312=50.01%", "half.ttf"},
       3,
       "half.ttf, face 0: gb2312 1 / 2, below 50.01%: 1 missing\n"},
      {{"--require", "gb2312=1", "half.ttf"}, 0, ""},
      {{"--require", "gb2312=2", "half.ttf"},
       3,
       "half.ttf, face 0: gb2312 1 / 2, below 2: 1 missing\n"},
      {{"--require", "CHARS", "--has", "中一", "full.ttf"},
       3,
       "full.ttf, face 0: chars 1 / 2, below 100%: 1 missing\n"},
      // A stack is one face.
      {{"--stack", "--require", "gb2312", "half.ttf", "full.ttf"}, 0, ""},
      {{"--stack", "--require", "ext-a=1", "half.ttf", "full.ttf"},
       3,
       "half.ttf + full.ttf, face 0: ext-a 0 / 6592, below 1: 6592 missing\n"},
      // Every face and requirement in order, after every count.
      {{"--require", "big5", "--require", "gb2312", "half.ttf", "full.ttf", "half-2.ttf"},
       3,
       "half.ttf, face 0: big5 1 / 2, below 100%: 1 missing\n"
       "half.ttf, face 0: gb2312 1 / 2, below 100%: 1 missing\n"
       "half-2.ttf, face 0: big5 1 / 2, below 100%: 1 missing\n"
       "half-2.ttf, face 0: gb2312 1 / 2, below 100%: 1 missing\n"},
  };
  for (const auto& c : cases) {
    const auto result = run_cli(dir, c.args);
    EXPECT_EQ(result.exit_code, c.exit_code) << c.args[1] << result.err;
    EXPECT_EQ(result.err, c.err) << c.args[1];
  }
  // The counts come first, whole, on standard output.
  const auto text = run_cli(dir, {"--require", "gb2312", "half.ttf"});
  EXPECT_TRUE(text.out.starts_with("half.ttf: Half Regular\n")) << text.out;
}

TEST(Require, AFileThatCannotBeReadStillGivesStatusOne) {
  const auto dir = workspace("failure");
  for (const bool keep_going : {false, true}) {
    std::vector<std::string> args = {"--require", "gb2312", "half.ttf", "none.ttf", "full.ttf"};
    if (keep_going) args.push_back("--keep-going");
    const auto result = run_cli(dir, args);
    EXPECT_EQ(result.exit_code, 1) << result.err;
    EXPECT_NE(result.err.find("none.ttf"), std::string::npos);
    EXPECT_NE(result.err.find("half.ttf, face 0: gb2312 1 / 2, below 100%"), std::string::npos);
  }
}

TEST(Require, JsonSaysOfEachFaceWhatWasWantedAndWhetherItWasMet) {
  const auto dir = workspace("json");
  const auto result =
      run_cli(dir, {"--json", "--require", "gb2312", "--require", "ext-a=0%", "half.ttf"});
  EXPECT_EQ(result.exit_code, 3);
  EXPECT_TRUE(
      result.out.ends_with(", \"requirements\": [{\"key\": \"gb2312\", \"want\": \"100%\", "
                           "\"met\": false}, {\"key\": \"ext-a\", \"want\": \"0%\", "
                           "\"met\": true}]}\n"))
      << result.out;
  // Without --require the object is as it was.
  EXPECT_EQ(run_cli(dir, {"--json", "half.ttf"}).out.find("requirements"), std::string::npos);
}

TEST(Require, CommandLinesThatMakeNoSenseAreUsageErrors) {
  const auto dir = workspace("usage");
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{"--require", "gb2312=101%", "full.ttf"},
       "--require gb2312 needs a count (6763) or a share of the row (99.5%), not 101%"},
      {{"--require", "GB2312=1.5", "full.ttf"}, "--require gb2312 needs a count (6763)"},
      {{"--require", "gb2312=%", "full.ttf"}, "--require gb2312 needs a count (6763)"},
      {{"--require", "gb2312=", "full.ttf"}, "--require gb2312 needs a count (6763)"},
      {{"--require", "nokey", "full.ttf"}, "unknown key nokey for --require"},
      {{"--require", "gb2312", "--require", "GB2312=5", "full.ttf"}, "give --require gb2312 once"},
      {{"--require", "chars", "full.ttf"}, "the key chars names the row of --chars FILE"},
      {{"--require-kept", "gb2312", "full.ttf"}, "--require-kept goes with --diff OLD NEW"},
      {{"--require-kept", "nokey", "--diff", "full.ttf", "half.ttf"},
       "unknown key nokey for --require-kept"},
      {{"--require", "gb2312", "--diff", "full.ttf", "half.ttf"}, "--diff checks what a font kept"},
      {{"--badge", "out", "full.ttf"}, "--badge makes a badge for each row of --require KEY"},
      {{"--markdown", "--csv", "full.ttf"}, "give one of --json, --csv and --markdown"},
      {{"--markdown", "--missing", "gb2312", "full.ttf"},
       "--missing prints text: give it without --markdown"},
      {{"--require", "gb2312", "--missing", "gb2312", "full.ttf"},
       "--missing lists one row; --require checks counted faces"},
  };
  for (const auto& [args, message] : cases) {
    const auto result = run_cli(dir, args);
    EXPECT_EQ(result.exit_code, 2) << message;
    EXPECT_TRUE(result.err.starts_with("korvasto-cli: " + message)) << result.err;
  }
  EXPECT_FALSE(fs::exists(dir / "out"));
}

TEST(RequireKept, ADiffThatLostACharacterOfAKeptRowEndsWithStatusThree) {
  const auto dir = workspace("kept");
  const auto all = run_cli(dir, {"--diff", "full.ttf", "half.ttf", "--require-kept", "all"});
  EXPECT_EQ(all.exit_code, 3);
  EXPECT_NE(all.out.find("Removed: 1 code points\n"), std::string::npos) << all.out;
  EXPECT_NE(all.err.find("full.ttf → half.ttf, face 0: gb2312 lost 1: 国\n"), std::string::npos)
      << all.err;
  EXPECT_NE(all.err.find("full.ttf → half.ttf, face 0: basic lost 1: 国\n"), std::string::npos);
  // Only the rows named; what the others lost does not count.
  const auto one = run_cli(dir, {"--diff", "full.ttf", "half.ttf", "--require-kept", "big5",
                                 "--require-kept", "ext-a", "--code-points"});
  EXPECT_EQ(one.exit_code, 3);
  EXPECT_EQ(one.err, "full.ttf → half.ttf, face 0: big5 lost 1: U+56FD\n");
  const auto kept = run_cli(dir, {"--diff", "half.ttf", "full.ttf", "--require-kept", "all"});
  EXPECT_EQ(kept.exit_code, 0) << kept.err;
  EXPECT_EQ(kept.err, "");
  EXPECT_EQ(run_cli(dir, {"--diff", "full.ttf", "half.ttf", "--require-kept", "ext-a"}).exit_code,
            0);
}

bool cmark_gfm_installed() {
#ifdef _WIN32
  return false;  // Debian's renderer, and a file name Windows refuses.
#else
  return std::system("cmark-gfm --version >/dev/null 2>&1") == 0;
#endif
}

// The summary as GitHub renders it: tables on, raw HTML (<details>) kept.
std::string rendered(const fs::path& dir, const std::string& markdown) {
  testing::write_file(dir / "summary.md", markdown);
  const auto command = "cmark-gfm --unsafe -e table '" + (dir / "summary.md").string() + "' >'" +
                       (dir / "summary.html").string() + "'";
  EXPECT_EQ(std::system(command.c_str()), 0);
  return read_text(dir / "summary.html");
}

std::size_t occurrences(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

TEST(Markdown, ASummaryOfTablesWithTheMissingCharactersOfEachUnmetRow) {
  if (!cmark_gfm_installed()) {
    GTEST_SKIP() << "cmark-gfm is not installed (Debian package cmark-gfm)";
  }
  const auto dir = workspace("markdown");
  // A name that would make a cell, an element and a heading of its own.
  fs::copy_file(dir / "half.ttf", dir / "a|b<i>#.ttf");
  const auto result = run_cli(dir, {"--markdown", "--require", "gb2312", "--require", "basic=0%",
                                    "--require", "ext-a", "full.ttf", "a|b<i>#.ttf"});
  EXPECT_EQ(result.exit_code, 3) << result.err;
  EXPECT_NE(result.err.find("a|b<i>#.ttf, face 0: gb2312 1 / 2, below 100%: 1 missing"),
            std::string::npos);
  const auto html = rendered(dir, result.out);
  // The overview: one line a face, one column a required row.
  EXPECT_NE(html.find("<h2>Korvasto coverage</h2>\n<p>2 faces: ❌ 3 of 6 requirements met, 3 "
                      "unmet.</p>\n<table>\n<thead>\n<tr>\n<th align=\"left\">Face</th>\n<th "
                      "align=\"right\">gb2312</th>\n<th align=\"right\">basic</th>\n<th "
                      "align=\"right\">ext-a</th>\n</tr>"),
            std::string::npos)
      << html;
  EXPECT_NE(html.find("<td align=\"left\">a|b&lt;i&gt;#.ttf, face 0: Half Regular</td>\n<td "
                      "align=\"right\">1 / 2 ≥ 100% ❌</td>"),
            std::string::npos)
      << html;
  EXPECT_EQ(html.find("<i>"), std::string::npos);
  // A heading and a table of every row for each face.
  EXPECT_EQ(occurrences(html, "<h3>"), 2u);
  EXPECT_EQ(occurrences(html, "<table>"), 3u);
  EXPECT_NE(html.find("<td align=\"left\">GB/T 2312</td>\n<td align=\"right\">1 / 6763</td>\n<td "
                      "align=\"right\">50.0%</td>\n<td align=\"left\">≥ 100%</td>\n<td "
                      "align=\"center\">❌</td>"),
            std::string::npos);
  EXPECT_NE(html.find("<td align=\"left\">GBK</td>\n<td align=\"right\">1 / 20923</td>\n<td "
                      "align=\"right\">50.0%</td>\n<td align=\"left\"></td>\n<td "
                      "align=\"center\">➖</td>"),
            std::string::npos);
  // A block for each unmet row only: two for half.ttf, one for full.ttf.
  EXPECT_EQ(occurrences(html, "<details>"), 3u);
  EXPECT_EQ(occurrences(html, "</details>"), 3u);
  EXPECT_NE(html.find("<details><summary>gb2312: 1 missing</summary>\n<p>国</p>\n</details>"),
            std::string::npos)
      << html;
  EXPECT_EQ(html.find("<summary>basic"), std::string::npos);
  // Ext-A's 6592 entries: the first 500, then how many more.
  const auto ext_a = html.find("<details><summary>ext-a: 6592 missing</summary>\n<p>");
  ASSERT_NE(ext_a, std::string::npos);
  const auto list_start = html.find("<p>", ext_a) + 3;
  const auto list = html.substr(list_start, html.find("</p>", list_start) - list_start);
  std::string first;
  for (char_code code = 0x3400; code < 0x3400 + 500; ++code) first += utf8_encode(code);
  EXPECT_EQ(list, first);
  EXPECT_NE(html.find("<p>… and 6092 more.</p>\n</details>", ext_a), std::string::npos);
  // Without --require: the tables, no blocks.
  const auto plain = rendered(dir, run_cli(dir, {"--markdown", "half.ttf"}).out);
  EXPECT_NE(plain.find("<p>1 face counted.</p>"), std::string::npos) << plain;
  EXPECT_EQ(occurrences(plain, "<table>"), 1u);
  EXPECT_EQ(plain.find("<details>"), std::string::npos);
}

TEST(Markdown, AFileThatCannotBeReadIsNamedAndAFullDiskIsNoSuccess) {
  const auto dir = workspace("markdown-failure");
  const auto result = run_cli(dir, {"--markdown", "--keep-going", "half.ttf", "none.ttf"});
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_NE(result.out.find("### Not counted\n\n- none\\.ttf\\: cannot open"), std::string::npos)
      << result.out;
#ifndef _WIN32
  const auto full = run_cli(dir, {"--markdown", "half.ttf"}, "/dev/full");
  EXPECT_EQ(full.exit_code, 1);
  EXPECT_NE(full.err.find("standard output"), std::string::npos) << full.err;
#endif
}

// A face whose five required rows each miss `missing` characters from
// `first` on.
counted_face unmet_face(std::size_t index, char_code first, std::size_t missing) {
  counted_face face;
  face.file = "fonts/NotoSerifCJKsc-Regular-" + std::to_string(index) + ".otf";
  face.name = "Noto Serif CJK SC Regular";
  for (const auto* key : {"ext-b", "ext-c", "ext-d", "ext-e", "ext-f"}) {
    requirement_check check{key, "100%", false, 0, missing, {}};
    for (char_code code = first; check.first_missing.size() < 500; ++code) {
      check.first_missing.push_back(code);
    }
    face.requirements.push_back(std::move(check));
  }
  return face;
}

TEST(Markdown, AHundredFacesWithFiveUnmetRowsEachFitGitHubsSummary) {
  // Characters of four bytes, the longest lists there are, are shortened to
  // fit; those of three bytes fit whole.
  for (const auto& [first, whole] : {std::pair{char_code{0x20000}, false}, {0x4E00, true}}) {
    std::vector<counted_face> faces;
    for (std::size_t i = 0; i < 100; ++i) faces.push_back(unmet_face(i, first, 40000));
    const auto summary = forms::markdown_report(faces, {});
    EXPECT_LE(summary.size(), forms::markdown_limit);
    EXPECT_EQ(occurrences(summary, "<details>"), 500u);
    EXPECT_EQ(occurrences(summary, "… and 39500 more."), whole ? 500u : 0u) << first;
  }
}

TEST(Badges, ColourFollowsTheShareOfTheRow) {
  const std::vector<std::tuple<std::size_t, std::size_t, std::string>> cases = {
      {6763, 6763, "green"}, {6762, 6763, "yellow"}, {90, 100, "yellow"}, {89, 100, "orange"},
      {50, 100, "orange"},   {49, 100, "red"},       {0, 0, "green"}};
  for (const auto& [covered, entries, colour] : cases) {
    EXPECT_EQ(cli::badge_json({"gb2312", "100%", false, covered, entries, {}}),
              "{\"schemaVersion\": 1, \"label\": \"gb2312\", \"message\": \"" +
                  std::to_string(covered) + "/" + std::to_string(entries) + "\", \"color\": \"" +
                  colour + "\"}\n");
  }
}

TEST(Badges, NamesNeverCollideAndStaySafeInAFolder) {
  const auto parts = cli::badge_name_parts(
      {"a/Font.ttf", "b/font.ttf", "c/Other.ttf", "we|ird:na*me?.ttf", "50%.ttf", "/x/霞鹜文楷.ttf",
       std::string(300, 'x') + "1.ttf", std::string(300, 'x') + "2.ttf", "bad\xFF\n.ttf"});
  EXPECT_EQ(parts, (std::vector<std::string>{"a%2FFont.ttf", "b%2Ffont.ttf", "Other.ttf",
                                             "we%7Cird%3Ana%2Ame%3F.ttf", "50%25.ttf",
                                             "霞鹜文楷.ttf", parts[6], parts[7], "bad%FF%0A.ttf"}));
  EXPECT_LE(parts[6].size(), 180u);
  EXPECT_EQ(cli::stack_badge_name_part({"a/f.ttf", "b/f.ttf", "c/g.otf"}),
            "a%2Ff.ttf+b%2Ff.ttf+g.otf");
  EXPECT_NE(parts[6], parts[7]);
}

std::set<std::string> files_in(const fs::path& dir) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) {
    names.insert(path_text(entry.path().filename()));
  }
  return names;
}

TEST(Badges, OneBadgeForEachFaceAndRequiredRowInAFolderMadeForThem) {
  const auto dir = workspace("badges");
  fs::create_directories(dir / "old");
  fs::copy_file(dir / "half.ttf", dir / "old" / "full.ttf");
  const auto result = run_cli(dir, {"--badge", "out/badges", "--require", "gb2312", "--require",
                                    "big5=50%", "full.ttf", "old/full.ttf"});
  EXPECT_EQ(result.exit_code, 3) << result.err;
  EXPECT_EQ(files_in(dir / "out/badges"),
            (std::set<std::string>{"full.ttf-0-gb2312.json", "full.ttf-0-big5.json",
                                   "old%2Ffull.ttf-0-gb2312.json", "old%2Ffull.ttf-0-big5.json"}));
  EXPECT_EQ(read_text(dir / "out/badges/old%2Ffull.ttf-0-gb2312.json"),
            "{\"schemaVersion\": 1, \"label\": \"gb2312\", \"message\": \"1/2\", \"color\": "
            "\"orange\"}\n");
  // Run again: the badges are replaced, a file of a badge's name that is no
  // badge is refused, and nothing else in the folder is touched.
  testing::write_file(dir / "out/badges/full.ttf-0-big5.json", std::string("{\"mine\": 1}\n"));
  testing::write_file(dir / "out/badges/README", std::string("my notes\n"));
  const auto again = run_cli(
      dir, {"--badge", "out/badges", "--require", "gb2312", "--require", "big5", "full.ttf"});
  EXPECT_EQ(again.exit_code, 1);
  // The folder given, and the badge's name joined to it as the system joins
  // names.
  EXPECT_NE(again.err.find(path_text(fs::path("out/badges") / "full.ttf-0-big5.json") +
                           ": is a file that is no badge"),
            std::string::npos)
      << again.err;
  EXPECT_EQ(read_text(dir / "out/badges/full.ttf-0-big5.json"), "{\"mine\": 1}\n");
  EXPECT_EQ(read_text(dir / "out/badges/README"), "my notes\n");
  EXPECT_EQ(files_in(dir / "out/badges").size(), 5u);
}

TEST(Badges, OutputThatCannotBeWrittenIsNoSuccess) {
  const auto dir = workspace("badges-full");
  testing::write_file(dir / "taken", std::string("a file\n"));
  const auto file = run_cli(dir, {"--badge", "taken", "--require", "gb2312", "full.ttf"});
  EXPECT_EQ(file.exit_code, 1);
  EXPECT_NE(file.err.find("taken: cannot be made a folder for the badges"), std::string::npos);
  EXPECT_EQ(read_text(dir / "taken"), "a file\n");
#ifdef _WIN32
  GTEST_SKIP() << "no /dev/full";
#endif
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  fs::create_directories(dir / "badges");
  fs::create_symlink("/dev/full", dir / "badges" / "full.ttf-0-gb2312.json");
  const auto full = run_cli(dir, {"--badge", "badges", "--require", "gb2312", "full.ttf"});
  EXPECT_EQ(full.exit_code, 1);
  EXPECT_NE(full.err.find("badges/full.ttf-0-gb2312.json: No space left on device"),
            std::string::npos)
      << full.err;
}

}  // namespace
}  // namespace korvasto
