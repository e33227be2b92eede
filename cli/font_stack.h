// --stack: the run's faces as one, a fallback chain in the order given, as
// a family split over files (one for each plane) or an application's list
// of fonts is: each character comes from the first face that maps it.
#pragma once

#include <vector>

#include "cli/font_sources.h"
#include "cli/options.h"
#include "cli/own_text.h"
#include "core/count_char.h"
#include "core/counted_face.h"

namespace korvasto::cli {

// Counts the faces of `fonts` (each face of a file, or the one a source or
// --index picks) as one, its `codes` every code they map together. Its empty glyphs are those of
// the face that gives the character; it declares no code pages. Throws file_error for a face that
// cannot be read: a stack without one of its faces is another stack.
counted_face count_stack(const std::vector<font_source>& fonts, const options& opts,
                         const character_lists& lists, const catalogue_entries& entries,
                         const own_text& own);

// Counts the stack and writes it in the run's form (text, --json, --csv,
// --html, --missing or --empty); the exit status.
int run_stack(const std::vector<font_source>& fonts, const options& opts,
              const character_lists& lists, const catalogue_entries& entries, const own_text& own);

}  // namespace korvasto::cli
