// What korvasto-cli prints for one counted font.
#pragma once

#include <string>
#include <string_view>

#include "count_char.h"

namespace korvasto::cli {

// The 22 rows in catalogue order, one a line: name, count, "/", size; the
// names padded so that the counts line up in a terminal.
std::string text_report(const coverage& counts);

// One JSON object on one line, ending in a newline:
// {"font": "<path>", "sets": [{"key": .., "count": .., "size": ..}, ...],
//  "blocks": [...]}
std::string json_report(std::string_view font, const coverage& counts);

// Columns a terminal gives `text` (East Asian wide characters take two).
std::size_t display_width(std::string_view text);

}  // namespace korvasto::cli
