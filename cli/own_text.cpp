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

}  // namespace korvasto::cli
