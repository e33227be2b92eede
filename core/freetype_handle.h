// Owners of FreeType's library and face handles, so that every way out of a
// function closes them.
#pragma once

#include <ft2build.h>

#include <memory>
#include FT_FREETYPE_H

namespace korvasto {

struct library_closer {
  void operator()(FT_Library library) const { FT_Done_FreeType(library); }
};
struct face_closer {
  void operator()(FT_Face face) const { FT_Done_Face(face); }
};

using freetype_library = std::unique_ptr<FT_LibraryRec_, library_closer>;
using freetype_face = std::unique_ptr<FT_FaceRec_, face_closer>;

}  // namespace korvasto
