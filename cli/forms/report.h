// What korvasto-cli prints for counted faces.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/code_pages.h"
#include "core/count_char.h"
#include "core/empty_glyphs.h"
#include "core/get_char.h"
#include "core/missing_char.h"
#include "core/own_chars.h"

namespace korvasto::cli {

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
  std::size_t count = 0, size = 0;       // As the text report shows the row.
  std::size_t covered = 0, entries = 0;  // Of its percentage.
  // With the Markdown summary, for an unmet row: its first missing
  // characters, ascending.
  std::vector<char_code> first_missing;
  std::size_t missing() const { return entries - covered; }
};

// One counted face of a font file.
struct face_result {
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
  std::size_t chars_empty = 0;                  // Those of them in the own row.
  std::vector<requirement_check> requirements;  // Of --require, in its order.
};

// Adds to `result`, whose counts are made, the checks a font's maker makes
// before a release: its code pages and its empty glyphs, read from `face`
// (in CFF and CFF2 outlines with `check_cff` only: see find_empty_chars).
void add_release_checks(face_result& result, const font_char_list& face,
                        const character_lists& lists, const own_chars* own, bool check_cff);

// A heading naming the file (and the face, for a collection), with control
// characters escaped for the terminal, then a row for every set and then for
// every block, the catalogue's first, then the own row when given: name, count / size, bar and
// percentage. Bar and percentage are of the row's entries that can count
// (face.entries) and that the face maps, so they read complete only when
// nothing of the row is missing, whatever the count beside the size. When a
// set's entries that can count differ from its size, a note line follows that
// names them; when a catalogue block counts above its size with code points
// Unicode assigned after 13.0, another names those. A row with covered
// characters whose glyph is empty ends in "(N empty)"; a face whose glyphs
// were not checked says why. Last, a line for each code page, with what
// follows for a user where declaring and covering disagree.
std::string text_report(const face_result& face);

// One JSON object on one line, ending in a newline:
// {"font": "<path>", "sets": [{"key": .., "count": .., "size": .., "entries": ..,
//  "empty": ..}, ...the ten, then the later sets], "blocks": [...the twelve,
//  then the later blocks], "index": N, "name": "<family style>",
//  "empty_checked": true, "code_pages": {"os2": true, "936": {"declared": ..,
//  "covered": ..}, "950": {..}, "932": {"declared": ..}, "949": {..}}}, with a
// member "chars": {"name": .., "count": N, "size": M, "empty": ..} after
// "blocks" when the face has its own row, and last, with --require,
// "requirements": [{"key": .., "want": "100%", "met": true}, ...]. "empty" is null, and
// "empty_not_checked" says why, when the glyphs were not checked.
std::string json_report(const face_result& face);

// The CSV header (file, index, name, the keys of every set and block, then
// "<key> entries" for them in the same order, then "<key> empty" likewise,
// then "cp936 declared", "cp936 covered", "cp950 declared", "cp950 covered",
// then "chars", "chars entries" and "chars empty" when `own` is true) and
// one face's row. The empty columns are blank when the glyphs were not
// checked.
std::string csv_header(bool own = false);
std::string csv_row(const face_result& face);

// The codes of `empty` that are in `own`, both ascending.
std::vector<char_code> empty_among(const std::vector<char_code>& empty,
                                   const std::vector<char_code>& own);

// The entries of each row that the face maps: what its percentage is of.
catalogue_entries covered_entries(const coverage& counts);

// "████████░░  83.4%": `count` of `size` as a bar of `width` cells and a
// percentage with one decimal, both rounded down, so that only a count that
// misses nothing fills the bar and shows 100.0%. Counts above the size fill
// the bar and show their real percentage.
std::string coverage_bar(std::size_t count, std::size_t size, std::size_t width = 20);

// Columns a terminal gives `text` (East Asian wide characters take two).
std::size_t display_width(std::string_view text);

// `text` after as many spaces as make it `width` bytes long, the numbers'
// column of the text output.
std::string padded_left(const std::string& text, std::size_t width);

}  // namespace korvasto::cli
