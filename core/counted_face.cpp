#include "core/counted_face.h"

#include <algorithm>
#include <iterator>
#include <string_view>

#include "core/file_error.h"

namespace korvasto {

std::vector<char_code> empty_among(const std::vector<char_code>& empty,
                                   const std::vector<char_code>& own) {
  std::vector<char_code> both;
  std::set_intersection(empty.begin(), empty.end(), own.begin(), own.end(),
                        std::back_inserter(both));
  return both;
}

void add_release_checks(counted_face& result, const font_char_list& face,
                        const character_lists& lists, const own_chars* own, bool check_cff) {
  // Only the tables that the counts need can fail a face. A table that a
  // check needs and that cannot be read (a WOFF table that does not unpack)
  // leaves that check undone, and says why, unless the file changed: that
  // fails the face as any read does.
  const auto why = [&](const file_error& e) {
    face.check_unchanged();
    // What a table cannot be read as is said here by the check.
    constexpr std::string_view as_font = "cannot be read as a font: ";
    return e.reason().starts_with(as_font) ? e.reason().substr(as_font.size()) : e.reason();
  };
  std::optional<std::vector<std::uint8_t>> os2;
  std::string os2_failure;
  try {
    os2 = face.table("OS/2");
  } catch (const file_error& e) {
    os2_failure = why(e);
  }
  result.pages = check_code_pages(os2, result.counts, result.entries);
  result.pages.os2_failure = os2_failure;
  try {
    result.empty = find_empty_chars(face, check_cff);
  } catch (const file_error& e) {
    result.empty = {"a table the check reads cannot be read (" + why(e) + ")", {}};
  }
  const auto& codes = result.empty.codes;
  // Most fonts have none, and a count costs as much for none as for many.
  if (codes.empty()) return;
  if (own) result.chars_empty = empty_among(codes, own->codes).size();
  result.empty_counts = count_char(
      [&](const run_sink& sink) {
        for (const auto code : codes) sink({code, code});
      },
      lists);
}

}  // namespace korvasto
