// A face as a count leaves it: what every output form, the page and the
// windows show of it.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "core/code_pages.h"
#include "core/count_char.h"
#include "core/empty_glyphs.h"
#include "core/get_char.h"
#include "core/missing_char.h"
#include "core/own_chars.h"

namespace korvasto {

// A face's count of the user's own characters (--chars, --has): every one
// is an entry that can count.
struct own_row {
  std::string name;  // The file's name, or the text.
  std::size_t count = 0;
  std::size_t size = 0;
};

// A face against one row of --require: whether it has what the row asks.
struct requirement_check {
  std::string key;
  std::string want;  // "100%", "99.5%", "27000"
  bool met = false;
  // The row's entries that can count (its percentage is of them), and how
  // many of them the face maps.
  std::size_t covered = 0, entries = 0;
  // With the Markdown summary, for an unmet row: its first missing
  // characters, ascending.
  std::vector<char_code> first_missing;
  std::size_t missing() const { return entries - covered; }
};

// One counted face of a font file.
struct counted_face {
  std::string file;  // As given on the command line.
  long index = 0;    // The face's number in its file.
  long face_count = 1;
  std::string name;  // Family and style.
  coverage counts;
  catalogue_entries entries;     // Of the lists the counts used.
  std::optional<own_row> chars;  // With --chars or --has.
  // The code pages the face declares, against what it covers.
  code_pages pages;
  // The covered characters whose glyph draws nothing, and their count row by
  // row as `counts` counts the face's.
  empty_chars empty;
  coverage empty_counts;
  std::size_t chars_empty = 0;                    // Those of them in the own row.
  std::vector<requirement_check> requirements{};  // Of --require, in its order.
};

// Adds to `result`, whose counts are made, the checks a font's maker makes
// before a release: its code pages and its empty glyphs, read from `face`
// (in CFF and CFF2 outlines with `check_cff` only: see find_empty_chars).
void add_release_checks(counted_face& result, const font_char_list& face,
                        const character_lists& lists, const own_chars* own, bool check_cff);

// The codes of `empty` that are in `own`, both ascending.
std::vector<char_code> empty_among(const std::vector<char_code>& empty,
                                   const std::vector<char_code>& own);

}  // namespace korvasto
