// korvasto-cli and the user's own characters (--chars, --has), --rank, and
// the messages of usage errors and of fonts of other kinds.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "core/global_var.h"
#include "tests/support/cli_output.h"
#include "tests/support/cli_runner.h"
#include "tests/support/font_builder.h"
#include "tests/support/list_files.h"

namespace korvasto {
namespace {

namespace fs = std::filesystem;

using testing::lines_of;
using testing::run_cli;

// The nine lists, each holding 中 and 国; alpha.ttf maps a, 中, 国 and 𠮷,
// beta.ttf only 中, gamma.ttf 中 and 国.
fs::path workspace(const std::string& name) {
  const auto dir = testing::fresh_directory("cli-own-" + name);
  testing::write_lists(dir, "中\n国\n");
  testing::write_file(dir / "alpha.ttf", testing::named_font("Alpha", {{'a', 'a', 1},
                                                                       {0x4E2D, 0x4E2D, 2},
                                                                       {0x56FD, 0x56FD, 3},
                                                                       {0x20BB7, 0x20BB7, 4}}));
  testing::write_file(dir / "beta.ttf", testing::named_font("Beta", {{0x4E2D, 0x4E2D, 1}}));
  testing::write_file(dir / "gamma.ttf",
                      testing::named_font("Gamma", {{0x4E2D, 0x4E2D, 1}, {0x56FD, 0x56FD, 2}}));
  // 文 is not mapped; white space, the BOM and the repeated 中 do not count.
  testing::write_file(dir / "text.txt", std::string("\xEF\xBB\xBF中文 a\n𠮷\t中\n"));
  return dir;
}

// The row comes after every other row, the later ones too, in each form,
// with the count of the text's characters the face maps.
TEST(OwnText, CharsRowInEveryForm) {
  const auto dir = workspace("forms");
  const auto text = run_cli(dir, {"--chars", "text.txt", "alpha.ttf"});
  ASSERT_EQ(text.exit_code, 0) << text.err;
  const auto rows = lines_of(text.out);
  const auto last_block = std::find_if(rows.begin(), rows.end(), [](const std::string& row) {
    return row.starts_with(std::string(block_rows.back().name) + " ");
  });
  ASSERT_NE(last_block, rows.end());
  ASSERT_NE(last_block + 1, rows.end());
  EXPECT_EQ(
      *(last_block + 1),
      "text.txt                                       3 /     4  ███████████████░░░░░  75.0%");

  const auto json = run_cli(dir, {"--json", "--chars", "text.txt", "alpha.ttf"});
  EXPECT_NE(json.out.find(
                "}], \"chars\": {\"name\": \"text.txt\", \"count\": 3, \"size\": 4, \"empty\": 0}, "
                "\"sequence_rows\": [{\"key\": \"compat-variants\", \"count\": 0, \"size\": "
                "1002}], \"index\": 0"),
            std::string::npos)
      << json.out;

  const auto csv = lines_of(run_cli(dir, {"--csv", "--chars", "text.txt", "alpha.ttf"}).out);
  ASSERT_EQ(csv.size(), 2u);
  // After the entries, the empty glyphs and the code pages: last.
  EXPECT_NE(csv[0].find("," + std::string(block_rows.back().key) + " entries,"), std::string::npos);
  // Then the variation sequences' columns, blank for a font without them.
  EXPECT_TRUE(csv[0].ends_with(",cp950 covered,chars,chars entries,chars empty" +
                               testing::layout_columns()))
      << csv[0];
  EXPECT_TRUE(csv[1].ends_with(",3,4,0" + testing::layout_blanks())) << csv[1];

  ASSERT_EQ(run_cli(dir, {"--html", "page.html", "--chars", "text.txt", "alpha.ttf"}).exit_code, 0);
  // The page's data: the row after every other, its entries, and the face's
  // count of it last.
  const auto page = testing::read_text(dir / "page.html");
  EXPECT_NE(page.find("{\"key\": \"chars\", \"name\": \"text.txt\", \"zh\": \"text.txt\", "
                      "\"group\": \"Your characters\", \"groupZh\": \"自选字符\", \"size\": 4, "
                      "\"entries\": \"2p,fd7,4m1,2be7\"}]"),
            std::string::npos);
  EXPECT_NE(page.find(", 0, 3], \"codes\": "), std::string::npos);
}

TEST(OwnText, MissingCharsListsWhatTheFaceLacks) {
  const auto dir = workspace("missing");
  struct missing_case {
    std::vector<std::string> args;
    std::string out;
  };
  const std::vector<missing_case> cases{
      {{"--chars", "text.txt", "--missing", "chars", "alpha.ttf"}, "文\n"},
      {{"--chars", "text.txt", "--missing", "chars", "beta.ttf"}, "a\n文\n𠮷\n"},
      {{"--chars", "text.txt", "--missing", "Chars", "--code-points", "beta.ttf"},
       "U+0061\nU+6587\nU+20BB7\n"},
      {{"--has", "𠮷U+2A6D6国", "--missing", "chars", "--code-points", "gamma.ttf"},
       "U+20BB7\nU+2A6D6\n"},
      {{"--missing", "GB2312", "beta.ttf"}, "国\n"},
      {{"--missing", "gb2312", "--code-points", "beta.ttf"}, "U+56FD\n"},
  };
  for (const auto& c : cases) {
    const auto result = run_cli(dir, c.args);
    EXPECT_EQ(result.exit_code, 0) << result.err;
    EXPECT_EQ(result.out, c.out) << ::testing::PrintToString(c.args);
  }
  const auto has = run_cli(dir, {"--json", "--has", "国U+20BB7 U+4e2d", "gamma.ttf"});
  EXPECT_NE(
      has.out.find(
          "\"chars\": {\"name\": \"国U+20BB7 U+4e2d\", \"count\": 2, \"size\": 3, \"empty\": 0}"),
      std::string::npos)
      << has.out;
  // A passage is named by its length, not written out whole on one line.
  const auto passage = run_cli(
      dir, {"--json", "--has", "中国\n中国中国中国中国中国中国中国中国中国中国国", "gamma.ttf"});
  EXPECT_NE(passage.out.find(
                "\"chars\": {\"name\": \"text of 24 characters\", \"count\": 2, \"size\": 2"),
            std::string::npos)
      << passage.out;
  const auto long_line = run_cli(dir, {"--json", "--has", std::string(25, 'x'), "gamma.ttf"});
  EXPECT_NE(long_line.out.find("{\"name\": \"text of 25 characters\""), std::string::npos);
}

// Best first by the count of the key, ties by name; the same order with one
// thread or many, and in JSON.
TEST(OwnText, RankSortsTheFacesByTheirCount) {
  const auto dir = workspace("rank");
  const std::vector<std::string> fonts{"beta.ttf", "gamma.ttf", "alpha.ttf"};
  auto args = std::vector<std::string>{"--has", "中国文", "--rank", "chars"};
  args.insert(args.end(), fonts.begin(), fonts.end());
  const auto ranked = run_cli(dir, args);
  ASSERT_EQ(ranked.exit_code, 0) << ranked.err;
  EXPECT_EQ(ranked.out,
            "          2/3  66.6%       1 missing  Alpha Regular  (alpha.ttf)\n"
            "          2/3  66.6%       1 missing  Gamma Regular  (gamma.ttf)\n"
            "          1/3  33.3%       2 missing  Beta Regular  (beta.ttf)\n");
  args.insert(args.begin(), {"--jobs", "3"});
  EXPECT_EQ(run_cli(dir, args).out, ranked.out);
  // --min keeps the faces that reach a count or a share of the row.
  const std::vector<std::pair<std::string, std::size_t>> thresholds{
      {"2", 2}, {"3", 0}, {"0", 3}, {"66.6%", 2}, {"66.7%", 0}, {"33%", 3}};
  for (const auto& [at_least, faces] : thresholds) {
    auto min_args = args;
    min_args.insert(min_args.begin(), {"--min", at_least});
    const auto kept = run_cli(dir, min_args);
    EXPECT_EQ(kept.exit_code, 0) << kept.err;
    EXPECT_EQ(lines_of(kept.out).size(), faces) << at_least;
    EXPECT_TRUE(ranked.out.starts_with(kept.out)) << at_least;
  }

  const auto json = lines_of(
      run_cli(dir, {"--json", "--rank", "GB2312", "beta.ttf", "gamma.ttf", "alpha.ttf"}).out);
  ASSERT_EQ(json.size(), 3u);
  EXPECT_NE(json[0].find("\"name\": \"Alpha Regular\""), std::string::npos);
  EXPECT_NE(json[1].find("\"name\": \"Gamma Regular\""), std::string::npos);
  EXPECT_NE(json[2].find("\"name\": \"Beta Regular\""), std::string::npos);
  EXPECT_EQ(run_cli(dir, {"--rank", "ext-b", "beta.ttf", "alpha.ttf"})
                .out.rfind("      1/42718   0.0%", 0),
            0u);

  ASSERT_EQ(
      run_cli(dir, {"--html", "page.html", "--rank", "gb2312", "beta.ttf", "alpha.ttf"}).exit_code,
      0);
  const auto page = testing::read_text(dir / "page.html");
  EXPECT_LT(page.find("Alpha Regular"), page.find("Beta Regular"));
}

TEST(OwnText, TextsThatCannotBeCountedAndUsageErrors) {
  const auto dir = workspace("errors");
  testing::write_file(dir / "latin1.txt", std::string("ok\nd\xE9j\xE0 vu\n"));
  testing::write_file(dir / "blank.txt", std::string(" \n\t\n"));
  // 中国 in UTF-16 with its byte-order mark, and in GB 18030 on line 2.
  testing::write_file(dir / "utf16.txt", std::string("\xFF\xFE\x2D\x4E\xFD\x56", 6));
  testing::write_file(dir / "gb.txt", std::string("ok\n\xD6\xD0\xB9\xFA\n"));
  testing::write_file(dir / "a.pfb", std::string("\x80\x01"));
  fs::create_directories(dir / "bitmaps/misc");
  testing::write_file(dir / "bitmaps/misc/b.PCF.gz", std::string("\x1f\x8b"));
  testing::write_file(dir / "bitmaps/c.bdf", std::string("STARTFONT 2.1\n"));
#ifndef _WIN32
  ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
#endif
  struct error_case {
    std::vector<std::string> args;
    int exit_code;
    std::string err;
  };
  const std::string try_help = "Try 'korvasto-cli --help'.\n";
  const std::string readable =
      "korvasto reads TrueType and OpenType fonts (.ttf, .otf, .ttc, .otc, .woff, .woff2)\n";
  const std::vector<error_case> cases{
      {{"--chars", "latin1.txt", "alpha.ttf"},
       1,
       "korvasto-cli: latin1.txt: line 2: is not UTF-8\n"},
      // Found while the faces are counted, on their threads: still one line,
      // and no face written.
      {{"--chars", "latin1.txt", "--jobs", "3", "alpha.ttf", "beta.ttf", "gamma.ttf"},
       1,
       "korvasto-cli: latin1.txt: line 2: is not UTF-8\n"},
      {{"--chars", "utf16.txt", "alpha.ttf"},
       1,
       "korvasto-cli: utf16.txt: line 1: is not UTF-8; it looks like UTF-16 (it starts with a "
       "byte-order mark): iconv -f UTF-16 -t UTF-8 converts it\n"},
      {{"--chars", "gb.txt", "alpha.ttf"},
       1,
       "korvasto-cli: gb.txt: line 2: is not UTF-8; it looks like GB 18030 (or GBK, GB 2312): "
       "iconv -f GB18030 -t UTF-8 converts it\n"},
      {{"--chars", "blank.txt", "alpha.ttf"},
       1,
       "korvasto-cli: blank.txt: holds no character to count\n"},
#ifndef _WIN32
      // The test runner gives a Windows program no standard input at all.
      {{"--chars", "-", "alpha.ttf"},
       1,
       "korvasto-cli: standard input: holds no character to count\n"},
#endif
      {{"--chars", "none.txt", "alpha.ttf"}, 1, "korvasto-cli: none.txt: cannot open: "},
#ifndef _WIN32
      // Refused at once: nothing may wait for a writer that never comes.
      {{"--chars", "fifo", "alpha.ttf"}, 1, "korvasto-cli: fifo: is a FIFO, not a regular file\n"},
#endif
#ifndef _WIN32
      // Windows passes arguments as UTF-16, which holds no such bytes.
      {{"--has", "\xFF", "alpha.ttf"},
       2,
       "korvasto-cli: --has: the text is not UTF-8\n" + try_help},
#endif
      {{"--has", "U+110000", "alpha.ttf"},
       2,
       "korvasto-cli: --has: U+110000 is no Unicode code point\n" + try_help},
      {{"--missing", "chars", "alpha.ttf"},
       2,
       "korvasto-cli: the key chars names the row of --chars FILE or --has TEXT: give one\n" +
           try_help},
      {{"--chars", "text.txt", "--has", "x", "alpha.ttf"},
       2,
       "korvasto-cli: give --chars or --has, not both\n" + try_help},
      {{"--rank", "gb9999", "alpha.ttf"}, 2, "korvasto-cli: unknown key gb9999 for --rank; "},
      {{"--missing", "EXT_B", "alpha.ttf"},
       2,
       "korvasto-cli: unknown key EXT_B for --missing; did you mean ext-b? The keys are gb2312, "},
      {{"--rank", "gb1803", "alpha.ttf"},
       2,
       "korvasto-cli: unknown key gb1803 for --rank; "
       "did you mean gb18030? "},
      // A U+ without four hex digits is a typing mistake, not three characters.
      {{"--min", "2", "alpha.ttf"}, 2, "korvasto-cli: --min goes with --rank KEY\n" + try_help},
      {{"--rank", "gbk", "--min", "101%", "alpha.ttf"},
       2,
       "korvasto-cli: --min needs a count (6763) or a share of the row (99.5%), not 101%\n" +
           try_help},
      {{"--rank", "gbk", "--min", "2.5", "alpha.ttf"}, 2, "korvasto-cli: --min needs a count"},
      {{"--has", "U+", "alpha.ttf"},
       2,
       "korvasto-cli: --has: U+ is no code point: write one as U+ and four to six hex digits "
       "(U+4E2D, U+20BB7)\n" +
           try_help},
      {{"--has", "中U+12", "alpha.ttf"}, 2, "korvasto-cli: --has: U+12 is no code point: "},
      {{"--diff", "--code-points", "alpha.ttf"},
       2,
       "korvasto-cli: --diff needs two fonts, the old and the new, and only alpha.ttf is given\n" +
           try_help},
      {{"--diff", "alpha.ttf", "beta.ttf", "gamma.ttf"},
       2,
       "korvasto-cli: --diff needs two fonts, the old and the new, and 3 are given\n" + try_help},
      {{"--diff"},
       2,
       "korvasto-cli: --diff needs two fonts, the old and the new, and none is given\n"},
      {{"--code-points", "alpha.ttf"},
       2,
       "korvasto-cli: --code-points goes with --missing, --empty or --diff\n" + try_help},
      {{"--missing", "gbk", "alpha.ttf", "beta.ttf"}, 2, "korvasto-cli: --missing works on one"},
      {{"a.pfb"}, 1, "korvasto-cli: a.pfb: is a Type 1 font, and " + readable},
      {{"bitmaps/c.bdf"},
       1,
       "korvasto-cli: bitmaps/c.bdf: is a bitmap font (BDF), and " + readable},
      {{"bitmaps"},
       1,
       "korvasto-cli: bitmaps: is a folder holding only Type 1 or bitmap fonts, and " + readable},
  };
  for (const auto& c : cases) {
    const auto result = run_cli(dir, c.args);
    const auto shown = ::testing::PrintToString(c.args);
    EXPECT_EQ(result.exit_code, c.exit_code) << shown;
    EXPECT_EQ(result.out, "") << shown;
    EXPECT_EQ(result.err.rfind(c.err, 0), 0u) << shown << ": " << result.err;
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), c.exit_code) << result.err;
  }
}

}  // namespace
}  // namespace korvasto
