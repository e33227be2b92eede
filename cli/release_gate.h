// The release gate of korvasto-cli: --require, which a counted face passes
// or fails, and --require-kept, which a new version of a font passes when it
// kept every character of the old one's rows.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "cli/font_diff.h"
#include "cli/options.h"
#include "core/char_code.h"
#include "core/count_char.h"
#include "core/counted_face.h"
#include "core/own_chars.h"

namespace korvasto::cli {

// How many missing characters the Markdown summary lists of an unmet row.
inline constexpr std::size_t listed_missing = 500;

// Fills `face.requirements` from its counts: for each of `wanted`, the row's
// figures and whether the face reaches it, as --rank --min reaches.
void check_requirements(counted_face& face, const std::vector<options::requirement>& wanted);

// For each unmet requirement of `face`, the first `listed_missing` entries
// of its row (`own` for the own row) that the face's codes lack.
void list_unmet_missing(counted_face& face, const character_lists& lists, const own_chars* own);

// "<file>, face N: KEY 27496 / 27766, below 100%: 270 missing" (the entries
// of the row that can count: those the face maps, of all), one line for each
// unmet requirement of `face`, ending in a newline.
std::string unmet_lines(const counted_face& face);

// One line for each face and row of `kept` ("all": every row) that lost
// characters between the two fonts of `diff`: "<old> → <new>, face N: KEY
// lost 3: 丁七万" (with `code_points`, U+XXXX apart); nothing when none did.
std::string lost_lines(const face_diff& diff, const std::vector<std::string>& kept,
                       bool code_points);

}  // namespace korvasto::cli
