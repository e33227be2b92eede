// A set of the codes that can count, one bit each: every code up to the last
// block row's code.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "core/block_range.h"
#include "core/char_code.h"

namespace korvasto {

// The bits lie in chunks of 8,192 codes (1 KB), each made and zeroed when one
// of its codes is first added; a chunk never made holds none. Every fresh page
// a process touches costs it a page fault, dearer than the work done there: a
// font's codes, or a list's, lie in a few chunks, where one table of all
// 26 KB, zeroed, would touch each of its pages for every set.
class code_bits {
 public:
  // One past the last code the set can hold.
  static constexpr char_code end = last_row_code + 1;

  bool test(char_code code) const {
    if (code >= end) return false;
    const auto& bits = chunks_[code >> chunk_shift];
    return bits && ((*bits)[code >> 6 & (chunk_words - 1)] >> (code & 63) & 1) != 0;
  }

  // Adds `first` to `last`, cut at `end`; a whole word at a time.
  void set(char_code first, char_code last) {
    if (first >= end) return;
    if (last >= end) last = end - 1;
    const auto a = first >> 6, b = last >> 6;
    const auto head = ~std::uint64_t{0} << (first & 63);
    const auto tail = ~std::uint64_t{0} >> (63 - (last & 63));
    if (a == b) {
      word_to_write(a) |= head & tail;
      return;
    }
    word_to_write(a) |= head;
    for (auto w = a + 1; w < b; ++w) word_to_write(w) = ~std::uint64_t{0};
    word_to_write(b) |= tail;
  }

  // The first code from `code` on, and before `stop`, that is (`present`) or
  // is not in the set; `stop` when there is none. Looks at no word past
  // `stop`, so that a short run costs a short look.
  char_code next(char_code code, bool present, char_code stop = end) const {
    if (stop > end) stop = end;
    auto at = static_cast<std::size_t>(code);
    while (at < stop) {
      const auto& bits = chunks_[at >> chunk_shift];
      const auto chunk_stop = std::min<std::size_t>(((at >> chunk_shift) + 1) << chunk_shift, stop);
      if (!bits) {
        if (!present) return static_cast<char_code>(at);
        at = chunk_stop;
        continue;
      }
      // A word at a time: a subtable can hand over a run of every code.
      const auto flip = present ? std::uint64_t{0} : ~std::uint64_t{0};
      auto w = at >> 6 & (chunk_words - 1);
      auto rest = (flip ^ (*bits)[w]) & ~std::uint64_t{0} << (at & 63);
      for (at &= ~std::size_t{63};; rest = flip ^ (*bits)[++w]) {
        if (rest != 0) {
          const auto found = at + static_cast<std::size_t>(std::countr_zero(rest));
          return found < stop ? static_cast<char_code>(found) : stop;
        }
        at += 64;
        if (at >= chunk_stop) break;
      }
    }
    return stop;
  }

  // Adds `code`, below `end`; true when the set did not hold it yet.
  bool add(char_code code) {
    auto& word = word_to_write(code >> 6);
    const auto bit = std::uint64_t{1} << (code & 63);
    const bool fresh = (word & bit) == 0;
    word |= bit;
    return fresh;
  }

  // How many codes from `first` to `last` (both below `end`) are in the set.
  std::size_t count(char_code first, char_code last) const {
    std::size_t total = 0;
    // Chunks never made, and words never written, are passed over: a font
    // of a few codes costs a few words, not the blocks' 3,000
    // (docs/performance.md).
    const std::size_t first_word = first >> 6, last_word = last >> 6;
    for (auto c = first_word / chunk_words; c <= last_word / chunk_words; ++c) {
      const auto& bits = chunks_[c];
      if (!bits) continue;
      for (std::size_t half = 0; half < 2; ++half) {
        const auto from = c * chunk_words + 64 * half;  // the word of used bit 0
        if (from > last_word || from + 63 < first_word) continue;
        auto used = (*bits)[chunk_words + half];
        if (first_word > from) used &= ~std::uint64_t{0} << (first_word - from);
        if (last_word < from + 63) used &= ~std::uint64_t{0} >> (from + 63 - last_word);
        for (; used != 0; used &= used - 1) {
          const auto w = from + static_cast<std::size_t>(std::countr_zero(used));
          if (const auto held = (*bits)[w % chunk_words] & in_word(w, first, last)) {
            total += static_cast<std::size_t>(std::popcount(held));
          }
        }
      }
    }
    return total;
  }

  // How many codes are in the set.
  std::size_t size() const {
    std::size_t total = 0;
    for (const auto& bits : chunks_) {
      if (!bits) continue;
      for (std::size_t w = 0; w < chunk_words; ++w) {
        total += static_cast<std::size_t>(std::popcount((*bits)[w]));
      }
    }
    return total;
  }

  // How many codes are in both this set and `other`.
  std::size_t count_common(const code_bits& other) const {
    std::size_t total = 0;
    for (auto made = made_ & other.made_; made != 0; made &= made - 1) {
      const auto c = static_cast<std::size_t>(std::countr_zero(made));
      const auto& mine = *chunks_[c];
      const auto& theirs = *other.chunks_[c];
      // Only the words written in both: where a font maps little of a set,
      // a few of the chunk's 128 (docs/performance.md).
      for (std::size_t half = 0; half < 2; ++half) {
        for (auto used = mine[chunk_words + half] & theirs[chunk_words + half]; used != 0;
             used &= used - 1) {
          const auto w = 64 * half + static_cast<std::size_t>(std::countr_zero(used));
          if (const auto both = mine[w] & theirs[w]) {
            total += static_cast<std::size_t>(std::popcount(both));
          }
        }
      }
    }
    return total;
  }

  // Calls `visit(code)` for every code of the set from `first` to `last`, in
  // ascending order.
  template <typename Visit>
  void for_each(char_code first, char_code last, Visit visit) const {
    for (auto w = first >> 6; w <= last >> 6; ++w) {
      if (!chunks_[w / chunk_words]) {
        w |= chunk_words - 1;
        continue;
      }
      for (auto bits = word(w) & in_word(w, first, last); bits != 0; bits &= bits - 1) {
        visit(static_cast<char_code>((w << 6) + static_cast<char_code>(std::countr_zero(bits))));
      }
    }
  }

 private:
  static constexpr unsigned chunk_shift = 13;
  static constexpr std::size_t chunk_words = (std::size_t{1} << chunk_shift) / 64;
  static constexpr std::size_t chunk_total =
      (end + (char_code{1} << chunk_shift) - 1) >> chunk_shift;
  static_assert(chunk_words == 128);
  // The chunk's words, then two of which of them have been written.
  using chunk = std::array<std::uint64_t, chunk_words + 2>;

  std::uint64_t word(std::size_t w) const {
    const auto& bits = chunks_[w / chunk_words];
    return bits ? (*bits)[w % chunk_words] : 0;
  }

  std::uint64_t& word_to_write(std::size_t w) {
    auto& bits = chunks_[w / chunk_words];
    if (!bits) {
      bits = std::make_unique<chunk>();
      made_ |= std::uint32_t{1} << (w / chunk_words);
    }
    const auto in_chunk = w % chunk_words;
    (*bits)[chunk_words + in_chunk / 64] |= std::uint64_t{1} << (in_chunk % 64);
    return (*bits)[in_chunk];
  }

  // The bits of word `w` that lie from `first` to `last`.
  static std::uint64_t in_word(std::size_t w, char_code first, char_code last) {
    auto mask = ~std::uint64_t{0};
    if (w == first >> 6) mask &= ~std::uint64_t{0} << (first & 63);
    if (w == last >> 6) mask &= ~std::uint64_t{0} >> (63 - (last & 63));
    return mask;
  }

  std::array<std::unique_ptr<chunk>, chunk_total> chunks_;
  // Which chunks are made, so that two sets compare only where both hold
  // codes (docs/performance.md).
  std::uint32_t made_ = 0;
  static_assert(chunk_total <= 32);
};

}  // namespace korvasto
