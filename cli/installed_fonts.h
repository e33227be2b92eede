// The fonts installed on this system: on Linux as fontconfig lists them
// (FONTCONFIG_FILE names another configuration), on Windows the files in the
// system's and the user's font folders.
#pragma once

#include <vector>

#include "cli/font_sources.h"

namespace korvasto::cli {

// Every installed TrueType and OpenType font, sorted by file and face.
// Throws std::runtime_error when the fonts cannot be listed, or there are none.
std::vector<font_source> installed_fonts();

// Every installed TrueType and OpenType face, with its family names, sorted by
// file and face. On Windows each font file is opened to read its names, and
// one that cannot be read is left out. Throws std::runtime_error when the
// fonts cannot be listed.
std::vector<installed_face> installed_faces();

}  // namespace korvasto::cli
