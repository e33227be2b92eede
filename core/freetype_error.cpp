#include "core/freetype_error.h"

namespace korvasto {

std::string freetype_error_text(FT_Error error) {
#undef FTERRORS_H_
#define FT_ERROR_START_LIST switch (FT_ERROR_BASE(error)) {
#define FT_ERRORDEF(e, v, s) \
  case v:                    \
    return s;
#define FT_ERROR_END_LIST }
#include FT_ERRORS_H
  return "FreeType error " + std::to_string(error);
}

}  // namespace korvasto
