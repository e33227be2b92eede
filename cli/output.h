// Everything korvasto-cli writes goes through here: the results on standard
// output, where a failed write must not pass as success, and messages on
// standard error. Redirected output is the same UTF-8 bytes with LF on every
// platform; a Windows console is given UTF-16, which it shows as it should.
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>

namespace korvasto::cli {

// Standard output could not be written; what() reads "standard output: <reason>".
// The results are then incomplete, so the run ends with it.
class output_failure : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Call once, before anything is written.
void prepare_output();

// Writes to standard output. Throws output_failure.
void write_out(std::string_view text);

// Hands what has been written on to the file or pipe. Throws output_failure.
void flush_out();

// Writes to standard error; a failure there has nowhere to be reported.
void write_err(std::string_view text);

// One line of standard error that each file overwrites, for long runs; shown
// only when standard error is a terminal that can clear a line, and cleared
// before anything is written to standard output.
class progress_line {
 public:
  explicit progress_line(bool wanted);
  ~progress_line() { clear(); }
  progress_line(const progress_line&) = delete;
  progress_line& operator=(const progress_line&) = delete;

  void show(std::size_t number, std::size_t total, const std::string& file);
  void clear();

 private:
  bool shown_;
};

}  // namespace korvasto::cli
