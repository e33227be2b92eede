#include "tests/cli/html_page.h"

#include <algorithm>
#include <regex>
#include <sstream>

#include "core/file_error.h"
#include "core/global_var.h"
#include "core/utf8.h"
#include "tests/support/cli_output.h"
#include "tests/support/cli_runner.h"
#include "tests/support/font_builder.h"
#include "tests/support/list_files.h"

namespace korvasto::testing {

namespace fs = std::filesystem;

namespace {

std::vector<std::size_t> numbers(const std::string& list) {
  std::vector<std::size_t> out;
  std::istringstream in(list);
  for (std::string item; std::getline(in, item, ',');) out.push_back(std::stoul(item));
  return out;
}

}  // namespace

report_page read_page(const fs::path& file) {
  report_page page{read_text(file), {}};
  std::vector<std::vector<char_code>> entries;
  const std::regex row("\"entries\": \"([0-9a-z.,]*)\"");
  for (std::sregex_iterator it(page.html.begin(), page.html.end(), row), end; it != end; ++it) {
    entries.push_back(decode_runs((*it)[1]));
  }
  const std::regex face("\"counts\": \\[([0-9, ]*)\\], \"codes\": \"([0-9a-z.,]*)\"");
  for (std::sregex_iterator it(page.html.begin(), page.html.end(), face), end; it != end; ++it) {
    page_face read{numbers((*it)[1]), {}, {}};
    const auto codes = decode_runs((*it)[2]);
    for (const auto& row_entries : entries) {
      std::string missing;
      for (const auto code : row_entries) {
        if (!std::binary_search(codes.begin(), codes.end(), code)) {
          missing += utf8_encode(code) + "\n";
        }
      }
      read.missing.push_back(missing);
    }
    page.faces.push_back(read);
  }
  const std::regex cell("<td [^>]*id=\"c-(\\d+)-(\\d+)\"[^>]*><span class=\"count\">(\\d+)/\\d+<");
  for (std::sregex_iterator it(page.html.begin(), page.html.end(), cell), end; it != end; ++it) {
    const auto f = std::stoul((*it)[1]);
    if (page.faces.size() <= f) page.faces.resize(f + 1);
    page.faces[f].cells.push_back(std::stoul((*it)[3]));
  }
  return page;
}

std::vector<char_code> decode_runs(const std::string& runs) {
  std::vector<char_code> codes;
  std::istringstream in(runs);
  char_code next = 0;
  for (std::string run; std::getline(in, run, ',');) {
    const auto dot = run.find('.');
    const auto first = next + static_cast<char_code>(std::stoul(run.substr(0, dot), nullptr, 36));
    const auto extra = dot == std::string::npos
                           ? 0
                           : static_cast<char_code>(std::stoul(run.substr(dot + 1), nullptr, 36));
    for (auto code = first; code <= first + extra; ++code) codes.push_back(code);
    next = first + extra + 1;
  }
  return codes;
}

std::vector<std::vector<std::size_t>> csv_counts(const std::string& csv) {
  std::vector<std::vector<std::size_t>> faces;
  const auto keys = row_keys();
  const auto table = testing::read_csv(csv);
  for (std::size_t f = 0; f < table.rows.size(); ++f) {
    std::vector<std::size_t> counts;
    for (const auto& key : keys) counts.push_back(std::stoul(table.field(f, key)));
    faces.push_back(counts);
  }
  return faces;
}

std::vector<std::string> row_keys() {
  std::vector<std::string> keys;
  for (const auto& set : set_rows) keys.emplace_back(set.key);
  for (const auto& block : block_rows) keys.emplace_back(block.key);
  return keys;
}

fs::path report_workspace(const std::string& name) {
  const auto dir = fresh_directory("html-" + name);
  write_lists(dir, "一\n丁\n中\n国\n", {{"gb2312", "一\n丁\n七\n中\n国\n"}, {"big5", "中\n"}});
  const auto font = [](const std::string& family, code_map codes) {
    return font_with(
        {{"cmap", cmap_table({{3, 1, format4(codes)}})}, {"name", name_table(family, "Regular")}});
  };
  const auto alpha = font("Alpha", {{0x2F00, 4}, {0x3400, 1}, {0x4E2D, 2}, {0x56FD, 3}});
  write_file(dir / "plain.ttf", alpha);
  write_file(dir / "pair.ttc", collection({alpha, font("Beta", {{0x4E00, 1}, {0x4E03, 2}})}));
  write_file(dir / "hostile.ttf",
             font("<img src=x onerror=alert(1)> \"x\"'</script>", {{0x4E2D, 1}}));
  return dir;
}

fs::path cli_program() { return fs::absolute(path_from_text(KORVASTO_CLI)); }

}  // namespace korvasto::testing
