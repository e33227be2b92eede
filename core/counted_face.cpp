#include "core/counted_face.h"

#include <string_view>
#include <utility>

#include "core/code_runs.h"
#include "core/file_error.h"
#include "core/sfnt/os2.h"

namespace korvasto {

own_row own_row_of(const own_chars& own, const std::vector<code_run>& runs) {
  own_marks marks(own);
  for (const auto& run : runs) marks.add(run);
  return {own.name, marks.count(), own.codes.size()};
}

void add_release_checks(counted_face& result, const font_char_list& face,
                        const character_lists& lists, const own_chars* own) {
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
  std::optional<os2_table> os2;
  std::string os2_failure;
  try {
    os2 = read_os2(face.face());
  } catch (const file_error& e) {
    os2_failure = why(e);
  }
  result.pages = check_code_pages(os2, result.counts, result.entries);
  result.pages.os2_failure = os2_failure;
  try {
    result.empty = find_empty_chars(face);
  } catch (const file_error& e) {
    result.empty = {"a table the check reads cannot be read (" + why(e) + ")", {}};
  }
  const auto& codes = result.empty.codes;
  // Most fonts have none, and a count costs as much for none as for many.
  if (codes.empty()) return;
  if (own) result.chars_empty = row_codes(own_chars_key, lists, own).among(codes).size();
  result.empty_counts = count_char(
      [&](const run_sink& sink) {
        for (const auto code : codes) sink({code, code});
      },
      lists);
}

counted_face count_face(const font_char_list& face, std::string file, long index,
                        const count_request& request) {
  counted_face out;
  out.file = std::move(file);
  out.index = index;
  out.entries = request.entries;
  const auto* own = request.own;
  // The variation sequences and the vertical forms look at the covered
  // characters: the face's codes are gathered once for them and the count.
  code_bits mapped;
  if (!own && !request.keep_codes) {
    face([&](code_run run) { mapped.set(run.first, run.last); });
    out.counts = count_char(mapped, request.lists);
  } else {
    // The runs are kept on their way to the counter, so that the face is
    // read once.
    std::vector<code_run> runs;
    const code_source kept = [&](const run_sink& sink) {
      face([&](code_run run) {
        runs.push_back(run);
        sink(run);
      });
    };
    out.counts = count_char(kept, request.lists);
    if (own) out.chars = own_row_of(*own, runs);
    for (const auto& run : runs) mapped.set(run.first, run.last);
    if (request.keep_codes) {
      join_runs(runs);
      out.codes = std::move(runs);
    }
  }
  if (has_sequences(face)) out.sequences = count_face_sequences(face, mapped, request.lists);
  out.vertical = read_vertical_forms(face, mapped);
  out.face_count = face.face_count();
  out.name = face.face_name();
  if (request.release_checks) {
    add_release_checks(out, face, request.lists, own);
  }
  return out;
}

}  // namespace korvasto
