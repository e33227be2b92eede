// Fuzzing of the layout readers: the variation sequences of 'cmap' (format
// 14) and the single-glyph substitutions of 'GSUB'. The first byte picks the
// reader, the rest is the table. No read may leave the table (the sanitizer
// build sees it), and what a sound table gives must hold together:
// - format 14: a subtable is refused whole or read whole; its sequences
//   ascend by base, then selector, each pair once, every base within the
//   last the caller asked for, every glyph one of the font's; the walk hands
//   over each of them at least once;
// - 'GSUB': for every language system of its script, and the default one,
//   'locl' and 'vert' change glyphs ascending, each once, none to itself.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <set>
#include <span>
#include <string>
#include <tuple>
#include <utility>

#include "core/sfnt/cmap_sequences.h"
#include "core/sfnt/gsub.h"
#include "tests/fuzz/fuzz_check.h"

namespace {

constexpr std::uint32_t glyph_count = 300;
constexpr korvasto::char_code last_base = 0x323AF;

void check_sequences(std::span<const std::uint8_t> table) {
  // The subtable at offset 12, where a table of one record puts it.
  constexpr std::uint32_t offset = 12;
  const auto read = korvasto::read_variation_sequences(table, offset, glyph_count, last_base);
  const auto fault = korvasto::sequences_fault(table, offset);
  FUZZ_CHECK(fault.has_value() == !read.not_read.empty());
  if (fault) {
    FUZZ_CHECK(read.sequences.empty());
    return;
  }
  std::set<std::pair<korvasto::char_code, korvasto::char_code>> walked;
  korvasto::walk_variation_sequences(
      table, offset, glyph_count, last_base,
      [&](const korvasto::variation_sequence& s) { walked.emplace(s.base, s.selector); });
  FUZZ_CHECK(walked.size() == read.sequences.size());
  for (std::size_t i = 0; i < read.sequences.size(); ++i) {
    const auto& s = read.sequences[i];
    FUZZ_CHECK(s.base <= last_base);
    FUZZ_CHECK(!s.glyph || (*s.glyph != 0 && *s.glyph < glyph_count));
    FUZZ_CHECK(walked.count({s.base, s.selector}) == 1);
    if (i > 0) {
      const auto& p = read.sequences[i - 1];
      FUZZ_CHECK(std::tie(p.base, p.selector) < std::tie(s.base, s.selector));
    }
  }
}

void check_substitution(const korvasto::glyph_substitution& change) {
  for (std::size_t i = 0; i < change.changes.size(); ++i) {
    const auto [from, to] = change.changes[i];
    FUZZ_CHECK(from != to);
    FUZZ_CHECK(change.apply(from) == to);
    if (i > 0) FUZZ_CHECK(change.changes[i - 1].first < from);
  }
}

void check_gsub(std::span<const std::uint8_t> table) {
  const korvasto::gsub_table gsub(table);
  if (!gsub.fault().empty()) {
    FUZZ_CHECK(gsub.script().empty());
    return;
  }
  auto languages = gsub.language_systems();
  languages.emplace_back();
  for (const auto& language : languages) {
    check_substitution(gsub.feature("locl", language));
    check_substitution(gsub.feature("vert", language));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::span<const std::uint8_t> table(data + 1, size - 1);
  if (data[0] % 2 == 0) {
    check_sequences(table);
  } else {
    check_gsub(table);
  }
  return 0;
}
