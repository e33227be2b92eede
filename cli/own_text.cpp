#include "cli/own_text.h"

#include <stdexcept>

#include "core/file_error.h"

namespace korvasto::cli {

own_text::own_text(const options& opts) {
  if (opts.chars_file) {
    try {
      chars_ = read_own_chars(*opts.chars_file);
    } catch (const file_error& e) {
      failure_ = e.what();
    }
  } else if (opts.has) {
    try {
      chars_ = own_chars_of_text(*opts.has);
    } catch (const std::invalid_argument& e) {
      throw usage_error(std::string("--has: ") + e.what());
    }
  }
}

const own_chars* own_text::get() const {
  if (failure_) throw own_text_failure(*failure_);
  return chars_ ? &*chars_ : nullptr;
}

coverage count_face(const code_source& face, const character_lists& lists, const own_text& own,
                    std::optional<own_row>& row, std::vector<code_run>* runs) {
  row.reset();
  if (!own.given() && !runs) return count_char(face, lists);
  // The runs are kept on their way to the counter, so that the face is read
  // once and a face that cannot be read is told before a text that cannot
  // be counted.
  std::vector<code_run> kept_runs;
  auto& read = runs ? *runs : kept_runs;
  const code_source kept = [&](const run_sink& sink) {
    face([&](code_run run) {
      read.push_back(run);
      sink(run);
    });
  };
  auto counts = count_char(kept, lists);
  if (!own.given()) return counts;
  const auto& chars = *own.get();
  own_marks marks(chars);
  for (const auto& run : read) marks.add(run);
  row = own_row{chars.name, marks.count(), chars.codes.size()};
  return counts;
}

std::vector<char_code> own_missing_of(const code_source& face, const own_chars& own) {
  own_marks marks(own);
  face([&](code_run run) { marks.add(run); });
  return marks.missing();
}

}  // namespace korvasto::cli
