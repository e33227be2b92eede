// The row of the user's own characters in korvasto-cli: --chars FILE and
// --has TEXT.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "cli/options.h"
#include "core/char_code.h"
#include "core/count_char.h"
#include "core/counted_face.h"
#include "core/own_chars.h"

namespace korvasto::cli {

// The run's own characters: the text of --has, or the file of --chars,
// both read at once, on the run's own thread. The file is read before the
// faces are counted, and a failure to count it waits to end the run until
// the row is wanted, as it would on a thread of its own: such a thread
// starts about as late as the text takes to read, and made a run slower
// (docs/performance.md).
class own_text {
 public:
  // Throws usage_error for a text of --has that cannot be counted.
  explicit own_text(const options& opts);
  // Whether the run has the row.
  bool given() const { return chars_ || failure_; }
  // The characters; nothing without the row. Throws own_text_failure when
  // the file cannot be counted.
  const own_chars* get() const;

 private:
  std::optional<own_chars> chars_;
  std::optional<std::string> failure_;  // Why the file cannot be counted.
};

// The file of --chars could not be counted; what() is its file_error's
// message. No fault of a font: it ends the run.
class own_text_failure : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The counts of `face`, and with the row of `own` the face's count of it,
// from one reading of the face's codes; with `runs`, the runs read go there
// too, for the report to take the codes from.
coverage count_face(const code_source& face, const character_lists& lists, const own_text& own,
                    std::optional<own_row>& row, std::vector<code_run>* runs = nullptr);

// The characters of `own` that `face` does not map, ascending.
std::vector<char_code> own_missing_of(const code_source& face, const own_chars& own);

}  // namespace korvasto::cli
