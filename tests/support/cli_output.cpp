#include "tests/support/cli_output.h"

#include <regex>

#include "core/global_var.h"
#include "tests/support/cli_runner.h"

namespace korvasto::testing {

std::string line_starting(const std::string& text, std::string_view start) {
  for (const auto& line : lines_of(text)) {
    if (line.starts_with(start)) return line;
  }
  return "";
}

std::string row_line(const std::string& text, std::string_view name) {
  return line_starting(text, std::string(name) + " ");
}

namespace {

// The fields of one CSV record starting at `at`, which is left after its
// line end.
std::vector<std::string> csv_record(const std::string& text, std::size_t& at) {
  std::vector<std::string> fields(1);
  bool quoted = false;
  for (; at < text.size(); ++at) {
    const char c = text[at];
    if (quoted) {
      if (c != '"') {
        fields.back() += c;
      } else if (at + 1 < text.size() && text[at + 1] == '"') {
        fields.back() += '"';
        ++at;
      } else {
        quoted = false;
      }
    } else if (c == '"') {
      quoted = true;
    } else if (c == ',') {
      fields.emplace_back();
    } else if (c == '\n') {
      ++at;
      break;
    } else if (c != '\r') {
      fields.back() += c;
    }
  }
  return fields;
}

}  // namespace

csv_table read_csv(const std::string& text) {
  csv_table table;
  std::size_t at = 0;
  if (at < text.size()) table.header = csv_record(text, at);
  while (at < text.size()) table.rows.push_back(csv_record(text, at));
  return table;
}

std::string csv_table::field(std::size_t row, std::string_view column) const {
  for (std::size_t i = 0; i < header.size(); ++i) {
    if (header[i] == column) return i < rows.at(row).size() ? rows.at(row)[i] : "";
  }
  return "(no column " + std::string(column) + ")";
}

std::string csv_field(const std::string& csv, std::string_view column) {
  const auto table = read_csv(csv);
  if (table.rows.empty()) return "(no row)";
  return table.field(0, column);
}

std::vector<std::pair<std::string, json_row>> json_rows(const std::string& json) {
  static const std::regex row(
      "\\{\"key\": \"([^\"]*)\", \"count\": (\\d+), \"size\": (\\d+), "
      "\"entries\": (\\d+), \"empty\": (\\d+|null)"
      // What a row may add after them: its variation sequences.
      "(?:, \"[a-z_]+\": (?:\\d+|null))*\\}");
  std::vector<std::pair<std::string, json_row>> rows;
  for (auto it = std::sregex_iterator(json.begin(), json.end(), row); it != std::sregex_iterator();
       ++it) {
    const auto& found = *it;
    json_row figures{std::stoul(found[2]), std::stoul(found[3]), std::stoul(found[4]),
                     std::nullopt};
    if (found[5] != "null") figures.empty = std::stoul(found[5]);
    rows.emplace_back(found[1], figures);
  }
  return rows;
}

std::optional<json_row> json_row_of(const std::string& json, std::string_view key) {
  for (const auto& [row_key, figures] : json_rows(json)) {
    if (row_key == key) return figures;
  }
  return std::nullopt;
}

std::string layout_columns() {
  std::string out;
  for (const char* what : {" sequence chars", " sequences"}) {
    for (const auto& set : set_rows) out += "," + std::string(set.key) + what;
    for (const auto& block : block_rows) out += "," + std::string(block.key) + what;
  }
  return out + ",vert,vrt2,vhea,vmtx,upright,upright vert,rotated,rotated vert,compat-variants";
}

std::string layout_blanks() {
  return std::string(2 * (set_rows.size() + block_rows.size()), ',') +
         ",false,false,false,false,0,0,0,0,0";
}

}  // namespace korvasto::testing
