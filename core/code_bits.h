// A set of the codes that can count, one bit each: every code up to the last
// block row's code, some 26 KB.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/block_range.h"
#include "core/char_code.h"

namespace korvasto {

class code_bits {
 public:
  // One past the last code the set can hold.
  static constexpr char_code end = last_row_code + 1;

  bool test(char_code code) const {
    return code < end && (words_[code >> 6] >> (code & 63) & 1) != 0;
  }

  // Adds `first` to `last`, cut at `end`; a whole word at a time.
  void set(char_code first, char_code last) {
    if (first >= end) return;
    if (last >= end) last = end - 1;
    const auto a = first >> 6, b = last >> 6;
    const auto head = ~std::uint64_t{0} << (first & 63);
    const auto tail = ~std::uint64_t{0} >> (63 - (last & 63));
    if (a == b) {
      words_[a] |= head & tail;
      return;
    }
    words_[a] |= head;
    for (auto w = a + 1; w < b; ++w) words_[w] = ~std::uint64_t{0};
    words_[b] |= tail;
  }

  // The first code from `code` on, and before `stop`, that is (`present`) or
  // is not in the set; `stop` when there is none. Looks at no word past
  // `stop`, so that a short run costs a short look.
  char_code next(char_code code, bool present, char_code stop = end) const {
    if (stop > end) stop = end;
    auto at = static_cast<std::size_t>(code);
    while (at < stop) {
      const auto word = present ? words_[at >> 6] : ~words_[at >> 6];
      const auto rest = word >> (at & 63);
      if (rest != 0) {
        const auto found = at + static_cast<std::size_t>(std::countr_zero(rest));
        return found < stop ? static_cast<char_code>(found) : stop;
      }
      at = ((at >> 6) + 1) << 6;
    }
    return stop;
  }

  // How many codes from `first` to `last` (both below `end`) are in the set.
  std::size_t count(char_code first, char_code last) const {
    std::size_t total = 0;
    for (auto w = first >> 6; w <= last >> 6; ++w) {
      auto word = words_[w];
      if (w == first >> 6) word &= ~std::uint64_t{0} << (first & 63);
      if (w == last >> 6) word &= ~std::uint64_t{0} >> (63 - (last & 63));
      total += static_cast<std::size_t>(std::popcount(word));
    }
    return total;
  }

  // Calls `visit(code)` for every code of the set from `first` to `last`.
  template <typename Visit>
  void for_each(char_code first, char_code last, Visit visit) const {
    for (auto w = first >> 6; w <= last >> 6; ++w) {
      auto word = words_[w];
      if (w == first >> 6) word &= ~std::uint64_t{0} << (first & 63);
      if (w == last >> 6) word &= ~std::uint64_t{0} >> (63 - (last & 63));
      for (; word != 0; word &= word - 1) {
        visit(static_cast<char_code>((w << 6) + static_cast<char_code>(std::countr_zero(word))));
      }
    }
  }

 private:
  std::vector<std::uint64_t> words_ = std::vector<std::uint64_t>((end + 63) / 64);
};

}  // namespace korvasto
