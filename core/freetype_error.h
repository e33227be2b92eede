#pragma once

#include <ft2build.h>

#include <string>
#include FT_FREETYPE_H

namespace korvasto {

// A readable text for a FreeType error code; FreeType's own table of error
// strings is often compiled out.
std::string freetype_error_text(FT_Error error);

}  // namespace korvasto
