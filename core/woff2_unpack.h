// Unpacking a WOFF2 file into the sfnt (or, for a collection, the TTC) it
// packs, once, so that every face is read from memory like a TTF or a TTC.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

namespace korvasto {

// The largest WOFF2 file read: it is read whole, and real fonts, the largest
// CJK ones included, pack into a few tens of megabytes.
inline constexpr std::uint64_t woff2_file_limit = std::uint64_t{64} << 20;

// The most a WOFF2 file may unpack to: the largest real CJK fonts unpack to
// about 60 MiB, and the unpacked bytes are held in memory for as long as
// the font is read.
inline constexpr std::uint64_t woff2_unpacked_limit = std::uint64_t{128} << 20;

// The sfnt or TTC that the WOFF2 file `file`, of `size` bytes, unpacks to,
// read from its start. Throws file_error naming `path` when the file is
// larger than woff2_file_limit, when it claims or turns out to unpack to
// more than woff2_unpacked_limit (or implausibly much for its size), and
// when it cannot be unpacked.
std::string unpack_woff2(std::FILE* file, std::uint64_t size, const std::filesystem::path& path);

}  // namespace korvasto
