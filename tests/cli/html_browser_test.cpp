// The report as the programs that judge HTML see it: tidy's check, and a real
// browser (headless Chromium) running the page's script under its policy.
// Each is skipped, saying so, where its program is not installed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <regex>

#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "tests/cli/html_page.h"
#include "tests/support/cli_runner.h"
#include "tests/support/font_builder.h"

namespace korvasto {
namespace {

namespace fs = std::filesystem;

using testing::read_text;
using testing::run_cli;

#ifndef _WIN32

bool installed(const std::string& program) {
  return std::system(("command -v " + program + " >/dev/null 2>&1").c_str()) == 0;
}

struct shell_result {
  int exit_code;
  std::string out;
  std::string err;
};

shell_result shell(const fs::path& dir, const std::string& command) {
  const int status =
      std::system(("cd '" + dir.string() + "' && " + command + " >shell.out 2>shell.err").c_str());
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, read_text(dir / "shell.out"),
          read_text(dir / "shell.err")};
}

// Headless, with a profile of its own and nothing fetched in the background.
// As root Chromium starts only without its sandbox.
std::string chromium(const fs::path& profile) {
  std::string command =
      "timeout 120 chromium --headless --disable-gpu --no-first-run "
      "--disable-background-networking --disable-component-update --disable-sync "
      "--enable-logging=stderr --user-data-dir='" +
      profile.string() + "'";
  if (geteuid() == 0) command += " --no-sandbox";
  return command;
}

// The characters the open dialog draws, one per line.
std::string drawn_characters(const std::string& dom) {
  std::string out;
  const std::regex glyph("<span class=\"glyph\">([^<]*)</span>");
  for (std::sregex_iterator it(dom.begin(), dom.end(), glyph), end; it != end; ++it) {
    out += (*it)[1].str() + "\n";
  }
  return out;
}

TEST(HtmlCheck, TidyFindsNoErrors) {
  if (!installed("tidy")) {
    GTEST_SKIP() << "tidy is not installed (Debian package tidy): the HTML check is skipped";
  }
  const auto dir = testing::report_workspace("tidy");
  const auto result =
      run_cli(dir, {"--html", "report.html", "hostile.ttf", "plain.ttf", "pair.ttc"});
  ASSERT_EQ(result.exit_code, 0) << result.err;
  const auto tidy = shell(dir, "tidy -errors -quiet report.html");
  EXPECT_EQ(tidy.exit_code, 0) << tidy.err;
  EXPECT_EQ(tidy.err, "");
}

TEST(HtmlBrowser, ChromiumShowsTheCountsAndACellsMissingCharacters) {
  if (!installed("chromium")) {
    GTEST_SKIP() << "chromium is not installed (Debian package chromium): the browser test is "
                    "skipped";
  }
  const auto dir = testing::report_workspace("browser");
  const auto result = run_cli(dir, {"--html", "report.html", "plain.ttf", "hostile.ttf"});
  ASSERT_EQ(result.exit_code, 0) << result.err;
  const auto csv = testing::csv_counts(run_cli(dir, {"--csv", "plain.ttf", "hostile.ttf"}).out);
  const auto keys = testing::row_keys();

  // The address names a cell, as a click on it does: the plain font's gb2312
  // row, then the same row of the font with the hostile name.
  for (const std::size_t face : {0u, 1u}) {
    const auto url =
        "file://" + (dir / "report.html").string() + "#missing-" + std::to_string(face) + "-0";
    const auto browser = shell(
        dir, chromium(dir / ("profile-" + std::to_string(face))) + " --dump-dom '" + url + "'");
    ASSERT_EQ(browser.exit_code, 0) << browser.err;
    testing::write_file(dir / "dom.html", browser.out);
    const auto page = testing::read_page(dir / "dom.html");

    // The script ran (the policy let the page's own through) and opened the cell.
    EXPECT_NE(page.html.find("data-ready-ms=\""), std::string::npos) << browser.err;
    EXPECT_EQ(browser.err.find("Content Security Policy"), std::string::npos) << browser.err;
    EXPECT_NE(
        page.html.find("<dialog id=\"missing\" aria-labelledby=\"missing-title\" data-face=\"" +
                       std::to_string(face) + "\" data-row=\"0\" open=\"\">"),
        std::string::npos);
    const auto font = face == 0 ? "plain.ttf" : "hostile.ttf";
    const auto missing = run_cli(dir, {"--missing", "gb2312", font});
    ASSERT_EQ(missing.exit_code, 0) << missing.err;
    EXPECT_NE(missing.out, "");
    EXPECT_EQ(drawn_characters(page.html), missing.out);

    // The matrix, as the browser holds it.
    ASSERT_EQ(page.faces.size(), 2u);
    for (std::size_t f = 0; f < 2; ++f) {
      ASSERT_EQ(page.faces[f].counts.size(), keys.size());
      for (std::size_t r = 0; r < keys.size(); ++r) {
        EXPECT_EQ(page.faces[f].counts[r], csv.at(f).at(r)) << "face " << f << ", " << keys[r];
      }
    }
    // The hostile name is text, in the matrix and in the dialog's title.
    EXPECT_EQ(page.html.find("<img"), std::string::npos);
    EXPECT_NE(page.html.find("<span class=\"face-name\">&lt;img src=x onerror=alert(1)&gt; "),
              std::string::npos);
    if (face == 1) {
      EXPECT_NE(page.html.find("<h2 id=\"missing-title\">GB/T 2312 — &lt;img src=x "
                               "onerror=alert(1)&gt; \"x\"'&lt;/script&gt; Regular</h2>"),
                std::string::npos);
    }
  }
}

// The same through the browser's own input: a mouse click on one cell, Enter
// on another, then the copy button.
TEST(HtmlBrowser, ACellOpensOnAClickAndOnEnter) {
  if (!installed("chromium") || !installed("python3")) {
    GTEST_SKIP() << "chromium or python3 is not installed (Debian packages chromium, python3): "
                    "the browser test is skipped";
  }
  const auto dir = testing::report_workspace("click");
  const auto result = run_cli(dir, {"--html", "report.html", "plain.ttf", "hostile.ttf"});
  ASSERT_EQ(result.exit_code, 0) << result.err;
  const auto browser = shell(dir, "timeout 120 python3 '" KORVASTO_CLICK_REPORT "' chromium '" +
                                      (dir / "profile").string() + "' report.html c-0-0 c-1-0");
  ASSERT_EQ(browser.exit_code, 0) << browser.err;
  const auto plain = run_cli(dir, {"--missing", "gb2312", "plain.ttf"});
  const auto hostile = run_cli(dir, {"--missing", "gb2312", "hostile.ttf"});
  ASSERT_NE(plain.out, "");
  EXPECT_EQ(browser.out,
            "opened 0 0\n" + plain.out + "--\nopened 1 0\n" + hostile.out + "--\ncopy: Copied " +
                std::to_string(std::count(hostile.out.begin(), hostile.out.end(), '\n')) +
                " characters.\n");
}

#endif

}  // namespace
}  // namespace korvasto
