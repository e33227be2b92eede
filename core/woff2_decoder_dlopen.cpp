#include <woff2/decode.h>

#include <string>

#include "core/file_error.h"
#include "core/shared_library.h"
#include "core/woff2_decoder.h"

namespace korvasto {
namespace {

// The build reads the symbol's name from a call compiled against
// woff2/decode.h; this is the declaration it was compiled from.
static_assert(sizeof(static_cast<woff2_convert>(&woff2::ConvertWOFF2ToTTF)) > 0,
              "woff2/decode.h declares ConvertWOFF2ToTTF(data, length, WOFF2Out*)");

struct decoder {
  shared_library library{KORVASTO_WOFF2_DECODER};
  woff2_convert convert = library.function<woff2_convert>(KORVASTO_WOFF2_CONVERT_SYMBOL);
};

}  // namespace

woff2_convert woff2_decoder(const std::filesystem::path& font) {
  // Opened once for all threads, and kept until the program exits.
  static decoder loaded;
  if (!loaded.convert) {
    throw file_error(font, "cannot be read: the WOFF2 decoder (" KORVASTO_WOFF2_DECODER
                           ") cannot be loaded: " +
                               loaded.library.failure());
  }
  return loaded.convert;
}

}  // namespace korvasto
