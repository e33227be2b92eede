// The HTML report: its data equals what korvasto-cli prints, names from fonts
// cannot reach the page as markup, and a failed write leaves no file.
#include "forms/html_report.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <sstream>

#include "core/code_runs.h"
#include "core/global_var.h"
#include "core/utf8.h"
#include "tests/cli/html_page.h"
#include "tests/support/cli_runner.h"
#include "tests/support/font_builder.h"

namespace korvasto {
namespace {

namespace fs = std::filesystem;

using testing::read_text;
using testing::run_cli;

TEST(HtmlReport, RunsDecodeToTheCodesTheyWereMadeOf) {
  const std::vector<std::vector<char_code>> cases = {
      {},
      {0},
      {0x4E00},
      {0x4E00, 0x4E01, 0x4E02},
      {0x2F00, 0x2F02, 0x2F03, 0x9FFF, 0x20000, 0x20001},
      {35, 36, 1295, 1296},  // base-36 digit boundaries
  };
  for (const auto& codes : cases) {
    std::vector<code_run> runs;
    for (const auto code : codes) {
      if (!runs.empty() && runs.back().last + 1 == code) {
        runs.back().last = code;
      } else {
        runs.push_back({code, code});
      }
    }
    const auto text = forms::runs_text(runs);
    EXPECT_EQ(testing::decode_runs(text), codes) << text;
    EXPECT_EQ(text.find_first_not_of("0123456789abcdefghijklmnopqrstuvwxyz.,"), std::string::npos);
  }
  EXPECT_EQ(forms::runs_text({{0x4E00, 0x4E02}, {0x4E04, 0x4E04}}), "feo.2,1");
}

TEST(HtmlReport, CommonRunsHoldTheCodesOfBoth) {
  struct common_case {
    std::vector<code_run> a, b, both;
  };
  const std::vector<common_case> cases = {
      {{}, {{1, 9}}, {}},
      {{{1, 9}}, {{1, 9}}, {{1, 9}}},
      {{{1, 9}}, {{3, 4}, {6, 12}}, {{3, 4}, {6, 9}}},
      {{{0, 2}, {5, 7}, {10, 10}}, {{2, 5}, {10, 20}}, {{2, 2}, {5, 5}, {10, 10}}},
      {{{0, 0x10FFFF}}, {{0x4E00, 0x9FFF}}, {{0x4E00, 0x9FFF}}},
      {{{1, 2}}, {{3, 4}}, {}},
  };
  for (const auto& c : cases) {
    for (const auto& [x, y] : {std::pair{c.a, c.b}, std::pair{c.b, c.a}}) {
      const auto both = common_runs(x, y);
      ASSERT_EQ(both.size(), c.both.size());
      for (std::size_t i = 0; i < both.size(); ++i) {
        EXPECT_EQ(both[i].first, c.both[i].first);
        EXPECT_EQ(both[i].last, c.both[i].last);
      }
    }
  }
}

TEST(HtmlReport, TextIsEscapedForHtmlAndForScript) {
  struct escape_case {
    std::string text;
    std::string html;
    std::string script;
  };
  const std::vector<escape_case> cases = {
      {"Noto Sans CJK SC", "Noto Sans CJK SC", "\"Noto Sans CJK SC\""},
      {"<img src=x onerror=alert(1)>", "&lt;img src=x onerror=alert(1)&gt;",
       "\"\\u003cimg src=x onerror=alert(1)\\u003e\""},
      {"</script><script>", "&lt;/script&gt;&lt;script&gt;",
       "\"\\u003c/script\\u003e\\u003cscript\\u003e\""},
      {"a\"b'c&d", "a&quot;b&#39;c&amp;d", "\"a\\\"b'c\\u0026d\""},
      {"<!--", "&lt;!--", "\"\\u003c!--\""},
      {"\x1b[31m\xff", "\xEF\xBF\xBD[31m\xEF\xBF\xBD", "\"\\u001b[31m\xEF\xBF\xBD\""},
      {"\xE2\x80\xA8\xE2\x80\xA9", "\xE2\x80\xA8\xE2\x80\xA9", "\"\\u2028\\u2029\""},
      {"宋体 常规", "宋体 常规", "\"宋体 常规\""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(forms::html_text(c.text), c.html) << c.text;
    EXPECT_EQ(forms::script_string(c.text), c.script) << c.text;
  }
}

TEST(HtmlReport, PageDataEqualsTheCli) {
  const auto dir = testing::report_workspace("data");
  const auto result = run_cli(dir, {"--html", "report.html", "plain.ttf", "pair.ttc"});
  ASSERT_EQ(result.exit_code, 0) << result.err;
  EXPECT_EQ(result.out, "");
  const auto page = testing::read_page(dir / "report.html");
  ASSERT_EQ(page.faces.size(), 3u);

  // The counts, cell by cell, as --csv gives them.
  const auto csv = run_cli(dir, {"--csv", "plain.ttf", "pair.ttc"});
  ASSERT_EQ(csv.exit_code, 0) << csv.err;
  const auto csv_counts = testing::csv_counts(csv.out);
  ASSERT_EQ(csv_counts.size(), 3u);
  const auto keys = testing::row_keys();
  for (std::size_t f = 0; f < 3; ++f) {
    ASSERT_EQ(page.faces[f].counts.size(), keys.size());
    for (std::size_t r = 0; r < keys.size(); ++r) {
      EXPECT_EQ(page.faces[f].counts[r], csv_counts[f][r]) << "face " << f << ", " << keys[r];
    }
  }
  // The missing characters of every cell, as --missing lists them.
  const std::vector<std::vector<std::string>> faces = {
      {"plain.ttf"}, {"--index", "0", "pair.ttc"}, {"--index", "1", "pair.ttc"}};
  for (std::size_t f = 0; f < faces.size(); ++f) {
    for (std::size_t r = 0; r < keys.size(); ++r) {
      auto args = faces[f];
      args.insert(args.begin(), {"--missing", keys[r]});
      const auto missing = run_cli(dir, args);
      ASSERT_EQ(missing.exit_code, 0) << missing.err;
      EXPECT_EQ(page.faces[f].missing.at(r), missing.out) << "face " << f << ", " << keys[r];
    }
  }
  EXPECT_NE(page.html.find("\"index\": 1, \"faces\": 2, "), std::string::npos);
  EXPECT_NE(forms::html_report({}, {}).find("<p>0 faces, "), std::string::npos);
  EXPECT_NE(page.html.find("\"zh\": \"五大码 (Big5)\""), std::string::npos);
  EXPECT_NE(page.html.find("\"zh\": \"康熙部首\""), std::string::npos);
}

// The page holds what each face maps and each row's entries once, so a
// face that maps little costs little, however much it lacks: here each
// lacks nearly every entry of every row.
TEST(HtmlReport, AFaceCostsThePageWhatItMapsNotWhatItLacks) {
  const auto dir = testing::report_workspace("size");
  std::vector<testing::bytes> fonts;
  for (std::uint32_t f = 0; f < 200; ++f) {
    testing::code_map codes;
    for (std::uint16_t c = 0; c < 16; ++c) codes.push_back({0x4E00 + f * 64 + c * 3, c + 1});
    fonts.push_back(testing::font_with(
        {{"cmap", testing::cmap_table({{3, 1, testing::format4(codes)}})},
         {"name", testing::name_table("Small " + std::to_string(f), "Regular")}}));
  }
  testing::write_file(dir / "small.ttc", testing::collection(fonts));
  auto result = run_cli(dir, {"--html", "one.html", "--index", "0", "small.ttc"});
  ASSERT_EQ(result.exit_code, 0) << result.err;
  result = run_cli(dir, {"--html", "all.html", "small.ttc"});
  ASSERT_EQ(result.exit_code, 0) << result.err;
  const auto one = fs::file_size(dir / "one.html");
  const auto all = fs::file_size(dir / "all.html");
  EXPECT_LT(all - one, 199u * 400) << one << " bytes for one face, " << all << " for 200";
  const auto page = testing::read_page(dir / "all.html");
  ASSERT_EQ(page.faces.size(), 200u);
  const auto keys = testing::row_keys();
  const auto basic = std::find(keys.begin(), keys.end(), "basic") - keys.begin();
  const auto missing = run_cli(dir, {"--missing", "basic", "--index", "199", "small.ttc"});
  ASSERT_EQ(missing.exit_code, 0) << missing.err;
  EXPECT_EQ(page.faces[199].missing.at(basic), missing.out);
}

TEST(HtmlReport, ANameFromAFontShowsAsTextAndRunsNothing) {
  const auto dir = testing::report_workspace("hostile");
  const auto result = run_cli(dir, {"--html", "report.html", "hostile.ttf", "plain.ttf"});
  ASSERT_EQ(result.exit_code, 0) << result.err;
  const auto html = read_text(dir / "report.html");
  EXPECT_NE(html.find("{\"name\": \"\\u003cimg src=x onerror=alert(1)\\u003e "
                      "\\\"x\\\"'\\u003c/script\\u003e Regular\""),
            std::string::npos);
  EXPECT_EQ(html.find("<img"), std::string::npos);
  // The page's own script and style sheet, and nothing else, may run.
  const std::regex csp(
      "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; script-src "
      "'sha256-[A-Za-z0-9+/]{43}='; style-src 'sha256-[A-Za-z0-9+/]{43}='; base-uri 'none'; "
      "form-action 'none'\">");
  EXPECT_TRUE(std::regex_search(html, csp));
  std::size_t scripts = 0;
  for (auto at = html.find("<script"); at != std::string::npos; at = html.find("<script", at + 1)) {
    ++scripts;
  }
  EXPECT_EQ(scripts, 2u);  // the data, which is never run, and the page's own
  EXPECT_EQ(html.find("http:"), std::string::npos);
  EXPECT_EQ(html.find("https:"), std::string::npos);
}

TEST(HtmlReport, AskingForItWithAnotherFormIsAUsageError) {
  const auto dir = testing::report_workspace("usage");
  const std::vector<std::vector<std::string>> cases = {
      {"--html", "r.html", "--json", "plain.ttf"},
      {"--csv", "--html", "r.html", "plain.ttf"},
      {"--html", "r.html", "--missing", "gb2312", "plain.ttf"},
      {"--html", "", "plain.ttf"},
      {"plain.ttf", "--html"},
  };
  for (const auto& args : cases) {
    const auto result = run_cli(dir, args);
    EXPECT_EQ(result.exit_code, 2) << args[0] << " " << args[1];
    EXPECT_NE(result.err.find("--html"), std::string::npos) << result.err;
  }
  EXPECT_FALSE(fs::exists(dir / "r.html"));
}

TEST(HtmlReport, AFailedRunLeavesNoReportAndKeepsAnOldOne) {
  const auto dir = testing::report_workspace("failed");
  // A folder that is not there.
  auto result = run_cli(dir, {"--html", "no/such/folder/report.html", "plain.ttf"});
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_EQ(result.err.rfind("korvasto-cli: no/such/folder/report.html: ", 0), 0u) << result.err;

  // A font that cannot be read ends the run before anything is written.
  testing::write_file(dir / "report.html", std::string("the old report"));
  testing::write_file(dir / "broken.ttf", std::string("not a font"));
  result = run_cli(dir, {"--html", "report.html", "plain.ttf", "broken.ttf"});
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_EQ(read_text(dir / "report.html"), "the old report");
  // With --keep-going the rest is written, and the run still fails.
  result = run_cli(dir, {"--keep-going", "--html", "report.html", "broken.ttf", "plain.ttf"});
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_EQ(testing::read_page(dir / "report.html").faces.size(), 1u);
  EXPECT_NE(result.err.find("broken.ttf"), std::string::npos);

#ifndef _WIN32
  // A disk that fills up: the file size limit makes the write fail the way
  // a full disk does (and the signal that would end the program is ignored).
  testing::write_file(dir / "report.html", std::string("the old report"));
  const auto command = "cd '" + dir.string() +
                       "' && sh -c 'trap \"\" XFSZ; ulimit -f 8; exec \"$0\" \"$@\"' " +
                       testing::cli_program().string() +
                       " --html report.html plain.ttf pair.ttc > full.out 2> full.err";
  const int status = std::system(command.c_str());
  EXPECT_NE(status, 0);
  EXPECT_EQ(read_text(dir / "report.html"), "the old report");
  EXPECT_EQ(read_text(dir / "full.err").rfind("korvasto-cli: report.html: ", 0), 0u)
      << read_text(dir / "full.err");
  for (const auto& entry : fs::directory_iterator(dir)) {
    EXPECT_NE(entry.path().extension(), ".tmp") << "left behind: " << entry.path();
  }
  // A device is written as it is, and its failure is the run's.
  result = run_cli(dir, {"--html", "/dev/full", "plain.ttf"});
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_EQ(result.err, "korvasto-cli: /dev/full: No space left on device\n");
#endif
}

TEST(HtmlReport, ALinkKeepsNamingTheReport) {
#ifdef _WIN32
  GTEST_SKIP() << "symbolic links need rights a test on Windows does not have";
#else
  const auto dir = testing::report_workspace("link");
  fs::create_symlink("reports/latest.html", dir / "report.html");
  fs::create_directory(dir / "reports");
  const auto result = run_cli(dir, {"--html", "report.html", "plain.ttf"});
  ASSERT_EQ(result.exit_code, 0) << result.err;
  EXPECT_TRUE(fs::is_symlink(dir / "report.html"));
  EXPECT_EQ(testing::read_page(dir / "reports" / "latest.html").faces.size(), 1u);
#endif
}

}  // namespace
}  // namespace korvasto
