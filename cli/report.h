// What korvasto-cli prints for counted faces.
#pragma once

#include <string>
#include <string_view>

#include "core/count_char.h"
#include "core/missing_char.h"

namespace korvasto::cli {

// One counted face of a font file.
struct face_result {
  std::string file;  // As given on the command line.
  long index = 0;    // The face's number in its file.
  long face_count = 1;
  std::string name;  // Family and style.
  coverage counts;
  catalogue_entries entries;  // Of the lists the counts used.
};

// A heading naming the file (and the face, for a collection), with control
// characters escaped for the terminal, then a row for every set and then for
// every block, the catalogue's first: name, count / size, bar and
// percentage. Bar and percentage are of the row's entries that can count
// (face.entries) and that the face maps, so they read complete only when
// nothing of the row is missing, whatever the count beside the size. When a
// set's entries that can count differ from its size, a note line follows that
// names them; when a catalogue block counts above its size with code points
// Unicode assigned after 13.0, another names those.
std::string text_report(const face_result& face);

// One JSON object on one line, ending in a newline:
// {"font": "<path>", "sets": [{"key": .., "count": .., "size": .., "entries": ..},
//  ...the ten, then the later sets], "blocks": [...the twelve, then the later
//  blocks], "index": N, "name": "<family style>"}
std::string json_report(const face_result& face);

// The CSV header (file, index, name, the keys of every set and block, then
// "<key> entries" for them in the same order) and one face's row.
std::string csv_header();
std::string csv_row(const face_result& face);

// "████████░░  83.4%": `count` of `size` as a bar of `width` cells and a
// percentage with one decimal, both rounded down, so that only a count that
// misses nothing fills the bar and shows 100.0%. Counts above the size fill
// the bar and show their real percentage.
std::string coverage_bar(std::size_t count, std::size_t size, std::size_t width = 20);

// Columns a terminal gives `text` (East Asian wide characters take two).
std::size_t display_width(std::string_view text);

}  // namespace korvasto::cli
