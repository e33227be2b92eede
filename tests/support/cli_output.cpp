#include "tests/support/cli_output.h"

#include <regex>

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

std::optional<json_row> json_row_of(const std::string& json, std::string_view key) {
  const std::regex row("\\{\"key\": \"" + std::string(key) +
                       "\", \"count\": (\\d+), \"size\": (\\d+), \"entries\": (\\d+), "
                       "\"empty\": (\\d+|null)\\}");
  std::smatch found;
  if (!std::regex_search(json, found, row)) return std::nullopt;
  json_row out{std::stoul(found[1]), std::stoul(found[2]), std::stoul(found[3]), std::nullopt};
  if (found[4] != "null") out.empty = std::stoul(found[4]);
  return out;
}

}  // namespace korvasto::testing
