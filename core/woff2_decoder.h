// Google's WOFF2 decoder, by one of two implementations that the build picks:
// linked in (woff2_decoder_linked.cpp), or opened by its soname when the
// first WOFF2 file is read (woff2_decoder_dlopen.cpp), so that a run on other
// fonts never loads it. Opened so, the decoder brings a C++ library of its own
// beside the one linked into korvasto-cli: no object of either may cross to
// the other, and none does. The decoder is given bytes and a woff2::WOFF2Out,
// whose virtual functions are all the program's own: output.h declares them
// pure but the destructor, which it defines inline (else korvasto-cli, linked
// without the decoder, would not link).
#pragma once

#include <woff2/output.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>

namespace korvasto {

// woff2::ConvertWOFF2ToTTF(data, length, out): the font that the WOFF2 data
// packs, written to `out`; false when it cannot be unpacked.
using woff2_convert = bool (*)(const std::uint8_t* data, std::size_t length, woff2::WOFF2Out* out);

// The decoder. Throws file_error naming `font`, the file it is needed for,
// when it cannot be loaded.
woff2_convert woff2_decoder(const std::filesystem::path& font);

}  // namespace korvasto
