// The report as the programs that judge HTML see it: tidy's check, and a real
// browser (headless Chromium) running the page's script under its policy.
// Each is skipped, saying so, where its program is not installed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <regex>
#include <sstream>

#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "core/global_var.h"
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
  // One run of codes (一 丁 丂 七) over several runs of the list's entries.
  testing::write_file(
      dir / "run.ttf",
      testing::font_with(
          {{"cmap",
            testing::cmap_table(
                {{3, 1, testing::format4({{0x4E00, 1}, {0x4E01, 2}, {0x4E02, 3}, {0x4E03, 4}})}})},
           {"name", testing::name_table("Run", "Regular")}}));
  const std::vector<std::string> fonts = {"plain.ttf", "hostile.ttf", "run.ttf"};
  auto args = fonts;
  args.insert(args.begin(), {"--html", "report.html"});
  const auto result = run_cli(dir, args);
  ASSERT_EQ(result.exit_code, 0) << result.err;
  args = fonts;
  args.insert(args.begin(), "--csv");
  const auto csv = testing::csv_counts(run_cli(dir, args).out);
  const auto keys = testing::row_keys();

  // The address names a cell by face and key, as a click on it does: the
  // plain font's gb2312 row, the same row of the font with the hostile name
  // (the key in capitals) and of the one run; an address that names nothing
  // says so.
  struct address_case {
    std::string fragment;
    int face;  // -1: no cell
    std::string key;
  };
  const std::vector<address_case> cases = {
      {"#missing-0-gb2312", 0, "gb2312"}, {"#missing-1-GB2312", 1, "gb2312"},
      {"#missing-2-gb2312", 2, "gb2312"}, {"#missing-1-tongyong-guifan", 1, "tongyong-guifan"},
      {"#missing-3-gb2312", -1, ""},      {"#missing-0-no-such-key", -1, ""},
      {"#no-such-place", -1, ""}};
  for (std::size_t c = 0; c < cases.size(); ++c) {
    const auto& [fragment, face, key] = cases[c];
    const auto url = "file://" + (dir / "report.html").string() + fragment;
    const auto browser =
        shell(dir, chromium(dir / ("profile-" + std::to_string(c))) + " --dump-dom '" + url + "'");
    ASSERT_EQ(browser.exit_code, 0) << browser.err;
    testing::write_file(dir / "dom.html", browser.out);
    const auto page = testing::read_page(dir / "dom.html");

    // The script ran (the policy let the page's own through) and drew the matrix.
    EXPECT_NE(page.html.find("data-ready-ms=\""), std::string::npos) << browser.err;
    EXPECT_EQ(browser.err.find("Content Security Policy"), std::string::npos) << browser.err;
    ASSERT_EQ(page.faces.size(), fonts.size());
    for (std::size_t f = 0; f < fonts.size(); ++f) {
      ASSERT_EQ(page.faces[f].cells.size(), keys.size());
      for (std::size_t r = 0; r < keys.size(); ++r) {
        EXPECT_EQ(page.faces[f].cells[r], csv.at(f).at(r)) << "face " << f << ", " << keys[r];
      }
    }
    // The hostile name is text, in the matrix and in the dialog's title.
    EXPECT_EQ(page.html.find("<img"), std::string::npos);
    EXPECT_NE(page.html.find("<span class=\"face-name\">&lt;img src=x onerror=alert(1)&gt; "),
              std::string::npos);

    const bool notice = page.html.find(
                            "<p class=\"notice\" id=\"notice\" role=\"alert\">The "
                            "address " +
                            fragment + " names nothing in this report.") != std::string::npos;
    EXPECT_EQ(notice, face < 0) << fragment;
    if (face < 0) {
      EXPECT_EQ(page.html.find(" open=\"\""), std::string::npos) << fragment;
      continue;
    }
    EXPECT_NE(page.html.find(
                  "<dialog id=\"missing\" aria-labelledby=\"missing-title\" data-face=\"" +
                  std::to_string(face) + "\" data-row=\"" +
                  std::to_string(std::find(keys.begin(), keys.end(), key) - keys.begin()) + "\""),
              std::string::npos)
        << fragment;
    EXPECT_NE(page.html.find(" open=\"\">"), std::string::npos) << fragment;
    const auto& font = fonts.at(face);
    const auto missing = run_cli(dir, {"--missing", key, font});
    ASSERT_EQ(missing.exit_code, 0) << missing.err;
    EXPECT_NE(missing.out, "");
    EXPECT_EQ(drawn_characters(page.html), missing.out);
    if (fragment == "#missing-1-GB2312") {
      EXPECT_NE(page.html.find("<h2 id=\"missing-title\">GB/T 2312 — &lt;img src=x "
                               "onerror=alert(1)&gt; \"x\"'&lt;/script&gt; Regular</h2>"),
                std::string::npos);
    }
  }
}

// The row of --has is a row like any: the address names it by its key, and
// its dialog draws what the face lacks of it.
TEST(HtmlBrowser, TheOwnCharactersRowOpensByItsKey) {
  if (!installed("chromium")) {
    GTEST_SKIP() << "chromium is not installed (Debian package chromium): the browser test is "
                    "skipped";
  }
  const auto dir = testing::report_workspace("browser-own");
  const std::vector<std::string> own = {"--has", "中丁U+20BB7", "plain.ttf"};
  auto args = own;
  args.insert(args.begin(), {"--html", "report.html"});
  ASSERT_EQ(run_cli(dir, args).exit_code, 0);
  const auto url = "file://" + (dir / "report.html").string() + "#missing-0-chars";
  const auto browser = shell(dir, chromium(dir / "profile") + " --dump-dom '" + url + "'");
  ASSERT_EQ(browser.exit_code, 0) << browser.err;
  EXPECT_NE(browser.out.find(" open=\"\">"), std::string::npos);
  args = own;
  args.insert(args.begin(), {"--missing", "chars"});
  const auto missing = run_cli(dir, args);
  ASSERT_EQ(missing.exit_code, 0) << missing.err;
  EXPECT_NE(missing.out, "");
  EXPECT_EQ(drawn_characters(browser.out), missing.out);
}

// Printed (A4 landscape), the matrix comes in bands of faces a page wide,
// each whole: every face's name, every row to the last block's, the row
// groups and the notes, and the header on every page.
TEST(HtmlBrowser, APrintHoldsTheWholeMatrixWithItsHeaderOnEveryPage) {
  if (!installed("chromium") || !installed("pdftotext")) {
    GTEST_SKIP() << "chromium or pdftotext is not installed (Debian packages chromium, "
                    "poppler-utils): the print test is skipped";
  }
  const auto dir = testing::report_workspace("print");
  std::vector<testing::bytes> fonts;
  std::vector<std::string> names = {"Alpha"};
  for (int f = 1; f <= 11; ++f) {
    names.push_back("Printed" + std::to_string(100 + f));
    const testing::code_map codes = {{0x4E00, 1}, {static_cast<std::uint32_t>(0x4E2D + f), 2}};
    fonts.push_back(
        testing::font_with({{"cmap", testing::cmap_table({{3, 1, testing::format4(codes)}})},
                            {"name", testing::name_table(names.back(), "Regular")}}));
  }
  testing::write_file(dir / "many.ttc", testing::collection(fonts));
  const auto result = run_cli(dir, {"--html", "report.html", "plain.ttf", "many.ttc"});
  ASSERT_EQ(result.exit_code, 0) << result.err;
  const auto browser =
      shell(dir, chromium(dir / "profile") +
                     " --no-pdf-header-footer --print-to-pdf=report.pdf 'file://" +
                     (dir / "report.html").string() + "' && pdftotext report.pdf report.txt");
  ASSERT_EQ(browser.exit_code, 0) << browser.err;
  const auto text = read_text(dir / "report.txt");

  std::vector<std::string> pages;
  std::istringstream in(text);
  for (std::string page; std::getline(in, page, '\f');) {
    if (page.find_first_not_of(" \n") != std::string::npos) pages.push_back(page);
  }
  ASSERT_GE(pages.size(), 2u) << text;
  for (std::size_t p = 0; p < pages.size(); ++p) {
    EXPECT_NE(pages[p].find("Set or block"), std::string::npos) << "page " << p + 1;
  }
  // Words as one line, however the columns wrapped them.
  const auto flat = std::regex_replace(text, std::regex("\\s+"), " ");
  for (const auto& name : names) EXPECT_NE(flat.find(name), std::string::npos) << name;
  const auto count = [&](const std::string& what) {
    std::size_t n = 0;
    for (auto at = flat.find(what); at != std::string::npos; at = flat.find(what, at + 1)) ++n;
    return n;
  };
  // Twelve faces are two bands of nine and three.
  EXPECT_EQ(count("Faces 1–9 of 12"), 1u);
  EXPECT_EQ(count("Faces 10–12 of 12"), 1u);
  EXPECT_EQ(count(std::string(block_rows.back().name)), 2u) << flat;
  EXPECT_EQ(count("Character sets"), 2u);
  EXPECT_EQ(count("Unicode blocks"), 2u);
  EXPECT_NE(flat.find("Bars and percentages are of the row's entries"), std::string::npos);
  EXPECT_EQ(flat.find("Hide the faces"), std::string::npos);
}

// A cell with nothing missing opens on what it lacks, nothing, and offers
// nothing to copy or save; one that lacks characters offers both.
TEST(HtmlBrowser, ACellWithNothingMissingOffersNothingToCopyOrSave) {
  if (!installed("chromium")) {
    GTEST_SKIP() << "chromium is not installed (Debian package chromium): the browser test is "
                    "skipped";
  }
  const auto dir = testing::report_workspace("browser-complete");
  ASSERT_EQ(run_cli(dir, {"--html", "report.html", "plain.ttf"}).exit_code, 0);
  // The list of big5 holds 中, which the face maps; of gb2312 it lacks three.
  for (const auto& [key, none] : {std::pair{"big5", true}, std::pair{"gb2312", false}}) {
    const auto url = "file://" + (dir / "report.html").string() + "#missing-0-" + key;
    const auto browser =
        shell(dir, chromium(dir / ("profile-" + std::string(key))) + " --dump-dom '" + url + "'");
    ASSERT_EQ(browser.exit_code, 0) << browser.err;
    EXPECT_NE(browser.out.find(" open=\"\">"), std::string::npos) << key;
    EXPECT_EQ(browser.out.find("id=\"missing-summary\">Nothing is missing.<") != std::string::npos,
              none)
        << key;
    for (const std::string id : {"missing-copy", "missing-copy-codes", "missing-save"}) {
      const std::regex button("<button type=\"button\" id=\"" + id + "\"( disabled=\"\")?>");
      std::smatch found;
      ASSERT_TRUE(std::regex_search(browser.out, found, button)) << id;
      EXPECT_EQ(found[1].matched, none) << key << ": " << id;
    }
  }
}

// Printed, a cell that lacks characters says how many and which come first
// (paper has no dialog), as korvasto-cli --missing lists them; a note that
// faces share is printed once, not in the header each page repeats; a file
// name stays whole where its column holds it.
TEST(HtmlBrowser, APrintedCellSaysWhatItLacks) {
  if (!installed("chromium") || !installed("pdftotext")) {
    GTEST_SKIP() << "chromium or pdftotext is not installed (Debian packages chromium, "
                    "poppler-utils): the print test is skipped";
  }
  const auto dir = testing::report_workspace("print-missing");
  fs::copy_file(fs::path(KORVASTO_TEST_DATA) / "empty-glyphs.otf", dir / "OutlinesCff.otf");
  // Colour glyphs: their empty glyphs are not checked, and two faces say so
  // once.
  testing::write_file(
      dir / "Colour.ttf",
      testing::font_with({{"cmap", testing::cmap_table({{3, 1, testing::format4({{0x4E2D, 1}})}})},
                          {"COLR", testing::bytes(14)}}));
  fs::copy_file(dir / "Colour.ttf", dir / "SameColour.ttf");
  const std::vector<std::string> fonts = {"plain.ttf", "pair.ttc", "OutlinesCff.otf", "Colour.ttf",
                                          "SameColour.ttf"};
  auto args = fonts;
  args.insert(args.begin(), {"--html", "report.html"});
  const auto result = run_cli(dir, args);
  ASSERT_EQ(result.exit_code, 0) << result.err;
  const auto browser =
      shell(dir, chromium(dir / "profile") +
                     " --no-pdf-header-footer --print-to-pdf=report.pdf 'file://" +
                     (dir / "report.html").string() + "' && pdftotext report.pdf report.txt");
  ASSERT_EQ(browser.exit_code, 0) << browser.err;
  const auto flat = std::regex_replace(read_text(dir / "report.txt"), std::regex("\\s+"), " ");
  // Face 1 of the pair is Beta; each face's gb2312 row.
  const std::vector<std::pair<std::string, std::string>> faces = {
      {"plain.ttf", ""}, {"pair.ttc", "1"}, {"OutlinesCff.otf", ""}};
  for (const auto& [font, index] : faces) {
    std::vector<std::string> missing_args = {"--missing", "gb2312", font};
    if (!index.empty()) missing_args.insert(missing_args.begin(), {"--index", index});
    const auto missing = run_cli(dir, missing_args);
    ASSERT_EQ(missing.exit_code, 0) << missing.err;
    const auto lacking = std::count(missing.out.begin(), missing.out.end(), '\n');
    ASSERT_GT(lacking, 0) << font;
    const auto chars = std::regex_replace(missing.out, std::regex("\n"), "");
    EXPECT_NE(flat.find(std::to_string(lacking) + " missing " + chars), std::string::npos)
        << font << ": " << chars << "\n"
        << flat;
  }
  const auto count = [&](const std::string& what) {
    std::size_t n = 0;
    for (auto at = flat.find(what); at != std::string::npos; at = flat.find(what, at + 1)) ++n;
    return n;
  };
  EXPECT_EQ(count("Empty glyphs not checked"), 1u) << flat;
  // Once in the header of each page.
  EXPECT_EQ(count("SameColour.ttf"), count("Set or block")) << flat;
}

// The same through the browser's own input: a mouse click on one cell, Enter
// on another, the copy and save buttons; then sorting by a row's name with
// the mouse (twice: back to the order given) and with Enter, and hiding the
// face that counts nothing.
TEST(HtmlBrowser, ACellOpensOnAClickAndOnEnterAndTheFacesSort) {
  if (!installed("chromium") || !installed("python3")) {
    GTEST_SKIP() << "chromium or python3 is not installed (Debian packages chromium, python3): "
                    "the browser test is skipped";
  }
  const auto dir = testing::report_workspace("click");
  testing::write_file(
      dir / "latin.ttf",
      testing::font_with({{"cmap", testing::cmap_table({{3, 1, testing::format4({{0x41, 1}})}})},
                          {"name", testing::name_table("Latin", "Regular")}}));
  // Faces 0 plain (Alpha), 1 hostile, 2 and 3 the pair (Alpha, Beta), 4 latin.
  const auto result =
      run_cli(dir, {"--html", "report.html", "plain.ttf", "hostile.ttf", "pair.ttc", "latin.ttf"});
  ASSERT_EQ(result.exit_code, 0) << result.err;
  const auto keys = testing::row_keys();
  const auto kangxi = std::find(keys.begin(), keys.end(), "kangxi") - keys.begin();
  const auto browser = shell(dir, "timeout 120 python3 '" KORVASTO_CLICK_REPORT "' chromium '" +
                                      (dir / "profile").string() + "' report.html c-0-0 c-1-0 0 " +
                                      std::to_string(kangxi));
  ASSERT_EQ(browser.exit_code, 0) << browser.err;
  const auto plain = run_cli(dir, {"--missing", "gb2312", "plain.ttf"});
  const auto hostile = run_cli(dir, {"--missing", "gb2312", "hostile.ttf"});
  ASSERT_NE(plain.out, "");
  // gb2312: Alpha, Alpha and Beta have two each, in the order of their
  // names, the hostile face one; kangxi: only the Alphas have any, the
  // rest tie and go by name ('<' before 'B' before 'L').
  EXPECT_EQ(browser.out,
            "opened 0 0\n" + plain.out + "--\nopened 1 0\n" + hostile.out + "--\ncopy: Copied " +
                std::to_string(std::count(hostile.out.begin(), hostile.out.end(), '\n')) +
                " characters.\nsaved _img-src=x-onerror=alert(1)_-_x_'__script_-Regular-gb2312-"
                "missing.txt\n" +
                hostile.out +
                "--\nsorted: 0 2 3 1 4\nsorted: 0 1 2 3 4\nsorted: 0 2 1 3 4\nshown: 0 2 1 3\n");
}

// A cell marks its characters mapped to empty glyphs with their number, a
// face whose glyphs were not checked says why, and the code pages stand in a
// row group of their own, a disagreement marked with what follows from it.
TEST(HtmlBrowser, ChromiumMarksEmptyGlyphsAndCodePages) {
  if (!installed("chromium")) {
    GTEST_SKIP() << "chromium is not installed (Debian package chromium): the browser test is "
                    "skipped";
  }
  const auto dir = testing::report_workspace("release");
  fs::copy_file(fs::path(KORVASTO_TEST_DATA) / "empty-glyphs.otf", dir / "empty.otf");
  testing::bytes os2(86);
  os2[1] = 1;
  os2[79] = 0x04;  // code page 936 declared, GB/T 2312 not covered
  testing::write_file(
      dir / "colour.ttf",
      testing::font_with({{"cmap", testing::cmap_table({{3, 1, testing::format4({{0x4E2D, 1}})}})},
                          {"OS/2", os2},
                          {"COLR", testing::bytes(14)}}));
  const auto result = run_cli(dir, {"--html", "report.html", "empty.otf", "colour.ttf"});
  ASSERT_EQ(result.exit_code, 0) << result.err;
  const auto browser = shell(dir, chromium(dir / "profile") + " --dump-dom 'file://" +
                                      (dir / "report.html").string() + "'");
  ASSERT_EQ(browser.exit_code, 0) << browser.err;
  const auto& dom = browser.out;
  // The list of gb2312 holds 一 丁 七 中 国, of which the font maps 一 丁 七,
  // 丁 and 七 to empty glyphs.
  const auto cell = dom.find("id=\"c-0-0\"");
  ASSERT_NE(cell, std::string::npos) << dom;
  const auto cell_end = dom.find("</td>", cell);
  EXPECT_NE(dom.substr(cell, cell_end - cell).find(">2 empty</span>"), std::string::npos)
      << dom.substr(cell, cell_end - cell);
  EXPECT_NE(dom.find("Empty glyphs not checked: the font has colour glyphs."), std::string::npos);
  EXPECT_NE(dom.find("Code pages declared"), std::string::npos);
  // The second face declares 936 without GB/T 2312, and covers 五大码 (中
  // alone here) without declaring 950; the first agrees on both.
  const std::regex disagree("class=\"page disagree\"");
  EXPECT_EQ(
      std::distance(std::sregex_iterator(dom.begin(), dom.end(), disagree), std::sregex_iterator()),
      2);
  EXPECT_NE(dom.find("The font declares code page 936 but does not cover all of GB/T 2312, so "
                     "Windows programs may choose it for Simplified Chinese and show gaps."),
            std::string::npos);
}

#endif

}  // namespace
}  // namespace korvasto
