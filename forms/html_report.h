// The HTML coverage report of korvasto-cli and the page: the counted faces side by side in
// one page that needs nothing but itself. The page holds what each face maps
// and what each row's entries are, both as runs of code points, and its
// script draws the matrix from them and works out a cell's missing
// characters only when the cell is opened, so that the page grows with the
// faces' character maps, not with what they lack.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/char_code.h"
#include "forms/report.h"

namespace korvasto::forms {

// One row of the matrix: a set or a block, or a row a run adds after the
// catalogue's, under the heading of its `group`.
struct html_row {
  std::string key;
  std::string name;      // As korvasto-en and the text output show it.
  std::string zh_name;   // As korvasto-zh shows it.
  std::string group;     // The heading the row stands under,
  std::string group_zh;  // and the heading's Chinese, if any.
  std::size_t size = 0;
  // The entries that can count, ascending and disjoint: what --missing KEY
  // lists for a face that maps nothing.
  std::vector<code_run> entries;
};

// The catalogue's rows and the later ones, the sets then the blocks, in the
// order korvasto-cli prints them, their entries read from `lists`.
std::vector<html_row> html_rows(const character_lists& lists);

// The same, and with `own` the row of its characters after them.
std::vector<html_row> html_rows(const character_lists& lists, const own_chars* own);

// One face as the report shows it: its counts, row by row in the order of
// `html_rows` (and its own row's last, when it has one), and every code it
// maps (`result.codes`, which the count is asked to keep).
struct html_face {
  counted_face result;
  std::vector<std::size_t> counts;
};

// The report's entry for a counted face.
html_face html_face_of(counted_face result);

// `text` as HTML text or attribute value: & < > " ' as references, control
// characters and bytes that are not UTF-8 as U+FFFD, so that a name from a
// font can neither end an element nor break the page's encoding.
std::string html_text(std::string_view text);

// `text` as a JSON string literal that may stand inside an HTML <script>
// element: besides JSON's own escapes, < > & and U+2028/U+2029 are written as
// \u escapes, so no name can close the element or start a comment in it.
std::string script_string(std::string_view text);

// Runs of codes in the page's compact form: comma-separated, each "G" or
// "G.R" in base 36, where the run starts G code points after the end of the
// previous run (after -1 for the first) and holds R more codes after its
// first. `runs` must be ascending and disjoint.
std::string runs_text(const std::vector<code_run>& runs);

// The whole page. A face's number in the page (its cells, its address) is
// its place in `faces`, from 0, whatever order the reader sorts them in.
std::string html_report(const std::vector<html_row>& rows, const std::vector<html_face>& faces);

}  // namespace korvasto::forms
