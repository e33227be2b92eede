// What korvasto-cli prints for counted faces: text, JSON and CSV.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/counted_face.h"

namespace korvasto::forms {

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
// follows for a user where declaring and covering disagree. A stack lists
// its faces under the heading, with the characters each gives first, and
// says in place of the code pages that it declares none.
std::string text_report(const counted_face& face);

// One JSON object on one line, ending in a newline:
// {"font": "<path>", "sets": [{"key": .., "count": .., "size": .., "entries": ..,
//  "empty": ..}, ...the ten, then the later sets], "blocks": [...the twelve,
//  then the later blocks], "index": N, "name": "<family style>",
//  "empty_checked": true, "code_pages": {"os2": true, "936": {"declared": ..,
//  "covered": ..}, "950": {..}, "932": {"declared": ..}, "949": {..}}}, with a
// member "chars": {"name": .., "count": N, "size": M, "empty": ..} after
// "blocks" when the face has its own row. "empty" is null, and "empty_not_checked" says why,
// when the glyphs were not checked. A stack's "code_pages" is null, and
// "members" follows: [{"file", "index", "name", "codes": N, "first": {"gb2312":
// N, ..., "chars": N}}], what each face gives first (every code, then row by
// row). Last, with --require, "requirements": [{"key": .., "want": "100%",
// "met": true}, ...].
std::string json_report(const counted_face& face);

// The CSV header (file, index, name, the keys of every set and block, then
// "<key> entries" for them in the same order, then "<key> empty" likewise,
// then "cp936 declared", "cp936 covered", "cp950 declared", "cp950 covered",
// then "chars", "chars entries" and "chars empty" when `own` is true) and
// one face's row. The empty columns are blank when the glyphs were not
// checked, the code-page columns for a stack.
std::string csv_header(bool own = false);
std::string csv_row(const counted_face& face);

// How many of the compat-variants row's sequences the face supports: 0
// without a subtable of format 14, nothing when it was not read (a stack's
// faces, or a subtable that is not sound). The text and JSON outputs give
// the row after every other ("N / 1002" and "sequence_rows": [{"key":
// "compat-variants", "count": N, "size": 1002}], null when not read), the
// CSV its column "compat-variants" last, blank when not read.
std::optional<std::size_t> compat_variants_count(const counted_face& face);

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

}  // namespace korvasto::forms
