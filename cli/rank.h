// --rank KEY: the faces sorted best first by their count of one row.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "cli/options.h"
#include "forms/html_report.h"
#include "forms/report.h"

namespace korvasto::cli {

// A face's standing in the row of `key` (a set, a block or "chars").
struct row_standing {
  std::size_t count = 0;    // As the row shows it.
  std::size_t size = 0;     // The row's size.
  std::size_t entries = 0;  // Its entries that can count.
  std::size_t missing = 0;  // Of those, the ones the face does not map.
};
row_standing standing_in(const counted_face& face, std::string_view key);

// Whether the face's count of `key` reaches `at_least`: a count, or a share
// (in percent) of the row's entries that can count, as the rows show it.
bool reaches(const counted_face& face, std::string_view key, const options::threshold& at_least);

// Sorts by the count of `key`, most first, then by the face's name, its
// file and its number in the file.
void rank_faces(std::vector<counted_face>& faces, std::string_view key);
void rank_faces(std::vector<forms::html_face>& faces, std::string_view key);

// "  8105/8105  100.0%       0 missing  Noto Sans CJK SC Regular  (file, face 2)"
std::string rank_line(const counted_face& face, std::string_view key);

}  // namespace korvasto::cli
