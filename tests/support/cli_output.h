// korvasto-cli's output read back by a test: text lines, CSV fields and JSON
// rows by their names, never by their positions, so that a row added to the
// catalogue's later rows moves nothing a test looks at.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace korvasto::testing {

// The first line of `text` that starts with `start`, without its line end;
// "" when there is none.
std::string line_starting(const std::string& text, std::string_view start);

// The text output's line of the row named `name` (its name, then the
// spaces before the count); "" when there is none.
std::string row_line(const std::string& text, std::string_view name);

// A CSV output: its header, then a row of fields per face. Quoted fields
// are read as CSV has them.
struct csv_table {
  std::vector<std::string> header;
  std::vector<std::vector<std::string>> rows;

  // The field of `row` in column `column`; "(no column NAME)" when there is
  // no such column, so that a test's failure names it.
  std::string field(std::size_t row, std::string_view column) const;
};
csv_table read_csv(const std::string& text);

// The CSV header's last columns, those of the layout tables:
// ",<key> sequence chars" for every set and block, then ",<key> sequences",
// then the vertical forms' eight, then the compat-variants row's; and a
// row's fields in them for a font without variation sequences and without
// anything vertical.
std::string layout_columns();
std::string layout_blanks();

// The field of column `column` in the first face's row of `csv`.
std::string csv_field(const std::string& csv, std::string_view column);

// A row of a JSON report ({"key": .., "count": .., "size": .., "entries": ..,
// "empty": ..}); `empty` is nothing where the report has null.
struct json_row {
  std::size_t count = 0;
  std::size_t size = 0;
  std::size_t entries = 0;
  std::optional<std::size_t> empty;
};
// Every row of `json`, in its order, with its key.
std::vector<std::pair<std::string, json_row>> json_rows(const std::string& json);
// The first row of `key` in `json`; nothing when it has none.
std::optional<json_row> json_row_of(const std::string& json, std::string_view key);

}  // namespace korvasto::testing
