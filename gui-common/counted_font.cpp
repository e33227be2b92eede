#include "gui-common/counted_font.h"

#include <utility>

#include "core/row_codes.h"

namespace korvasto {

counted_font::counted_font(const font_char_list& font, character_lists lists)
    : lists_(std::move(lists)),
      face_(count_face(font, {}, 0, {lists_, countable_entries(lists_), nullptr, false, true})) {}

std::vector<char_code> counted_font::missing(std::string_view key) const {
  return row_codes(key, lists_).missing([this](const run_sink& sink) {
    for (const auto run : face_.codes) sink(run);
  });
}

std::size_t counted_font::countable(std::string_view key) const {
  return countable_entries(key, lists_);
}

}  // namespace korvasto
