// The HTML coverage report of korvasto-cli: the counted faces side by side in
// one page that needs nothing but itself, with each cell's missing characters
// kept in it and drawn only when asked for.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "cli/report.h"
#include "core/char_code.h"

namespace korvasto::cli {

// One face as the report shows it: its counts, and for each row (the sets,
// then the blocks, in catalogue order) the characters it lacks, exactly those
// `korvasto-cli --missing KEY` prints, kept as `missing_runs` so that a run
// over many fonts holds little more than the page it writes.
struct html_face {
  face_result result;
  std::vector<std::size_t> missing_count;
  std::vector<std::string> missing;
};

// The report's entry for a counted face, its missing characters read from
// `face` with the lists the count used.
html_face html_face_of(face_result result, const code_source& face, const character_lists& lists);

// `text` as HTML text or attribute value: & < > " ' as references, control
// characters and bytes that are not UTF-8 as U+FFFD, so that a name from a
// font can neither end an element nor break the page's encoding.
std::string html_text(std::string_view text);

// `text` as a JSON string literal that may stand inside an HTML <script>
// element: besides JSON's own escapes, < > & and U+2028/U+2029 are written as
// \u escapes, so no name can close the element or start a comment in it.
std::string script_string(std::string_view text);

// A cell's missing characters in the page's compact form: runs of codes,
// comma-separated, each "G" or "G.R" in base 36, where the run starts G code
// points after the end of the previous run (after -1 for the first) and holds
// R more codes after its first. `codes` must be ascending.
std::string missing_runs(const std::vector<char_code>& codes);

// The whole page. The first face's number is 0 in the page's cell ids.
std::string html_report(const std::vector<html_face>& faces);

// Writes the page to `file` through a temporary file beside it that is
// renamed at the end, so that a failed write (a full disk) leaves neither a
// partial report nor the temporary file. Throws output_failure naming `file`.
void write_html_report(const std::filesystem::path& file, const std::vector<html_face>& faces);

}  // namespace korvasto::cli
