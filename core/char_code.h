// What the font reader hands the counter: character codes, in runs.
#pragma once

#include <concepts>
#include <cstdint>
#include <functional>
#include <type_traits>
#include <utility>
#include <vector>

namespace korvasto {

using char_code = std::uint32_t;

// Receives one character code.
using code_sink = std::function<void(char_code)>;

// The codes `first` to `last`, both included; `first` <= `last`.
struct code_run {
  char_code first;
  char_code last;
};

// Receives one run of codes.
using run_sink = std::function<void(code_run)>;

// Adds `code`, above every code of `runs`, to the ascending, disjoint `runs`:
// to the last run where it follows it, else as a run of its own.
inline void add_ascending(std::vector<code_run>& runs, char_code code) {
  if (!runs.empty() && runs.back().last + 1 == code) {
    runs.back().last = code;
  } else {
    runs.push_back({code, code});
  }
}

// A sequence of character codes, read once from front to back. A font hands
// them over in runs, a compact form of the same sequence; anything else may
// hand them over one at a time. It may throw a file_error while it produces
// codes (a font subtable that cannot be decoded); that ends the count.
class code_source {
 public:
  // From a callable taking a run_sink.
  template <typename F>
  requires(!std::same_as<std::remove_cvref_t<F>, code_source> &&
           std::invocable<const F&, const run_sink&>) code_source(F runs)
      : runs_(std::move(runs)) {}

  // From a callable taking a code_sink: each code is a run of one.
  template <typename F>
  requires(!std::same_as<std::remove_cvref_t<F>, code_source> &&
           !std::invocable<const F&, const run_sink&> && std::invocable<const F&, const code_sink&>)
      code_source(F codes)
      : runs_([codes = std::move(codes)](const run_sink& sink) {
          codes([&](char_code code) { sink({code, code}); });
        }) {}

  void operator()(const run_sink& sink) const { runs_(sink); }

  // Every code of every run, one at a time.
  void operator()(const code_sink& sink) const {
    runs_([&](code_run run) {
      for (auto code = run.first;; ++code) {
        sink(code);
        if (code == run.last) break;
      }
    });
  }

 private:
  std::function<void(const run_sink&)> runs_;
};

}  // namespace korvasto
