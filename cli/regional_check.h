// --regional-check FILE: the faces of one collection that are regions, each
// checked against the other regions' faces of its glyph set
// (core/regional_check.h).
#pragma once

#include <string>

#include "cli/options.h"
#include "core/count_char.h"

namespace korvasto::cli {

// The check's report, text or one JSON object a face (`opts.form`); the
// notes of what 'locl' did not follow are appended to `notes`, a line each.
// Throws file_error naming the file or the face that cannot be read.
std::string regional_check_report(const options& opts, const character_lists& lists,
                                  std::string& notes);

}  // namespace korvasto::cli
