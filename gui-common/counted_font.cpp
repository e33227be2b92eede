#include "gui-common/counted_font.h"

#include <algorithm>
#include <utility>

#include "core/missing_char.h"

namespace korvasto {

counted_font::counted_font(const code_source& font, character_lists lists)
    : mapped_(last_row_code + 1), lists_(std::move(lists)) {
  // A bit a code point is lighter than the open font, which holds its whole
  // 'cmap' (or, for WOFF2, the whole unpacked font) and keeps the file open.
  counts_ = count_char(
      [&](const run_sink& sink) {
        font([&](code_run run) {
          for (auto code = run.first; code <= std::min(run.last, last_row_code); ++code) {
            mapped_[code] = true;
          }
          sink(run);
        });
      },
      lists_);
}

std::vector<char_code> counted_font::missing(std::string_view key) const {
  return missing_char(
      [this](const code_sink& sink) {
        for (char_code code = 0; code <= last_row_code; ++code) {
          if (mapped_[code]) sink(code);
        }
      },
      key, lists_);
}

std::size_t counted_font::countable(std::string_view key) const {
  return countable_entries(key, lists_);
}

}  // namespace korvasto
