#include <woff2/decode.h>

#include "core/woff2_decoder.h"

namespace korvasto {

woff2_convert woff2_decoder(const std::filesystem::path&) {
  return static_cast<woff2_convert>(&woff2::ConvertWOFF2ToTTF);
}

}  // namespace korvasto
