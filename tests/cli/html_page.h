// Reading back the HTML report in tests: its cells and its missing lists, and
// the fonts and lists a report is made of.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "core/char_code.h"

namespace korvasto::testing {

struct page_face {
  std::vector<std::size_t> counts;  // The data's counts, row by row.
  // Row by row, the row's entries that the face's codes do not hold, one
  // character a line as korvasto-cli --missing prints them.
  std::vector<std::string> missing;
  std::vector<std::size_t> cells;  // The counts the drawn cells show (a DOM).
};

struct report_page {
  std::string html;
  std::vector<page_face> faces;
};

// The report (or the DOM a browser made of it) at `file`, taken apart.
report_page read_page(const std::filesystem::path& file);

// The codes of runs in the page's form, as its script decodes them.
std::vector<char_code> decode_runs(const std::string& runs);

// The counts of each face of korvasto-cli --csv output, in row order.
std::vector<std::vector<std::size_t>> csv_counts(const std::string& csv);

// The keys of the report's rows: those the text output prints, in its order.
std::vector<std::string> row_keys();

// A working directory with lists and fonts for reports: lists holding 一 丁
// 中 国 (gb2312 also 七, big5 only 中); "plain.ttf" (Alpha Regular: 中 国
// U+3400 U+2F00), "pair.ttc" (Alpha, and Beta mapping 一 and 七), and
// "hostile.ttf", whose family is `<img src=x onerror=alert(1)> "x"'</script>`.
std::filesystem::path report_workspace(const std::string& name);

// korvasto-cli, absolute.
std::filesystem::path cli_program();

}  // namespace korvasto::testing
