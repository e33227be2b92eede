// One place that counts a face: korvasto-cli, --diff, the page and the
// windows all take their counted faces from count_face.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "core/code_pages.h"
#include "core/count_char.h"
#include "core/empty_glyphs.h"
#include "core/face_sequences.h"
#include "core/face_vertical.h"
#include "core/get_char.h"
#include "core/missing_char.h"
#include "core/own_chars.h"
#include "core/row_codes.h"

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

// A face of a font stack (--stack), and what it gives first: the characters
// it maps that no face before it does.
struct stack_member {
  std::string file;
  long index = 0;
  std::string name;
  coverage first;                          // Row by row, as a face's counts are.
  std::optional<std::size_t> chars_first;  // Of the own row, when there is one.
  std::size_t codes_first = 0;  // Every code up to the last block's end, in a row or not.
};

// One counted face of a font file, or a stack of faces counted as one.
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
  std::size_t chars_empty = 0;  // Those of them in the own row.
  // Every code the face maps, as ascending, disjoint runs, when asked for.
  std::vector<code_run> codes;
  // For a stack, its faces in order; the counts are then theirs together,
  // each character from the first face that maps it, and `pages` stays
  // unread, since code pages are declared face by face.
  std::vector<stack_member> members;
  std::vector<requirement_check> requirements{};  // Of --require, in its order.
  // Its variation sequences, row by row; not read for a stack.
  face_sequences sequences{};
  // Its vertical forms; not read for a stack.
  vertical_forms vertical{};
};

// What a count of a face is asked for.
struct count_request {
  const character_lists& lists;
  const catalogue_entries& entries;  // countable_entries(lists)
  const own_chars* own = nullptr;    // The own row's characters, if any.
  // The code pages and the empty glyphs (add_release_checks).
  bool release_checks = true;
  // Whether the face's codes are kept in `codes`.
  bool keep_codes = false;
};

// Counts `face`, face `index` of `file`, from one reading of its codes:
// every row, the own row with `request.own`, and what else the request asks.
// Throws file_error as reading the face does; a table only a release check
// reads leaves that check undone instead, and says why.
counted_face count_face(const font_char_list& face, std::string file, long index,
                        const count_request& request);

// The row of `own` in a face that maps the codes of `runs` (in any order).
own_row own_row_of(const own_chars& own, const std::vector<code_run>& runs);

// Adds to `result`, whose counts are made, the checks a font's maker makes
// before a release: its code pages and its empty glyphs, read from `face`
// (see find_empty_chars).
void add_release_checks(counted_face& result, const font_char_list& face,
                        const character_lists& lists, const own_chars* own);

}  // namespace korvasto
