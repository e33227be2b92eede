// --diff OLD NEW: what changed between two fonts, or two versions of one: the
// rows whose counts moved, and every code point added or removed.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cli/options.h"
#include "core/char_code.h"
#include "core/count_char.h"
#include "core/own_chars.h"

namespace korvasto::cli {

// One row of both faces: its counts, and how many of its codes the new face
// maps that the old does not (added) and the other way (removed).
struct row_change {
  std::string_view key;
  std::size_t old_count = 0;
  std::size_t new_count = 0;
  std::size_t added = 0;
  std::size_t removed = 0;
  std::vector<char_code> lost;  // The codes removed, ascending.
  // Variation sequences of the row's characters added and removed.
  std::size_t sequences_added = 0;
  std::size_t sequences_removed = 0;
};

// A character and a variation selector.
using sequence_pair = std::pair<char_code, char_code>;

// One face of each font.
struct face_diff {
  std::string old_file, new_file;
  long old_index = 0, new_index = 0;
  std::string old_name, new_name;
  std::vector<row_change> rows;  // Every row, in the order of the text report.
  std::vector<code_run> added;   // Ascending, merged: no two runs touch.
  std::vector<code_run> removed;
  // Whether either face has variation sequences, and those of characters it
  // maps that the new face has and the old lacks, and the other way,
  // ascending.
  bool sequences = false;
  std::vector<sequence_pair> sequences_added{};
  std::vector<sequence_pair> sequences_removed{};
};

// The faces --diff compares and how they differ. Throws usage_error when the
// files hold different numbers of faces and --index picks none, file_error
// for a font that cannot be read.
std::vector<face_diff> diff_fonts(const options& opts, const character_lists& lists,
                                  const own_chars* own);

// "KEY  old → new  (+added −removed)" for each row with a code added or
// removed (its count may stay the same), then
// the runs added and removed, grouped by block, with their characters (with
// `code_points`: one U+XXXX a line); when either face has variation
// sequences, "KEY  sequences +N −M" for each row whose sequences changed
// and the sequences added and removed, "U+8FBB U+E0100" a line.
std::string diff_text(const face_diff& diff, bool code_points);

// The JSON object of one comparison, on one line.
std::string diff_json(const face_diff& diff);

// "U+4E00": the form font tools take.
std::string code_point_text(char_code code);

}  // namespace korvasto::cli
