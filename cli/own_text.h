// The row of the user's own characters in korvasto-cli: --chars FILE and
// --has TEXT.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>

#include "cli/options.h"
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
  // The characters when they could be counted; nothing otherwise, and
  // without the row.
  const own_chars* read() const { return chars_ ? &*chars_ : nullptr; }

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

}  // namespace korvasto::cli
