#include "core/woff2_unpack.h"

#include <woff2/output.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <new>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "core/file_error.h"
#include "core/input_file.h"
#include "core/woff2_decoder.h"

namespace korvasto {
namespace {

// The decoder refuses a stream more than 100 times the file's size (and says
// so on stderr, built as Debian builds it); the same test made here first
// gives the reason instead.
constexpr std::uint64_t woff2_packing_limit = 100;

std::string mebibytes(std::uint64_t bytes) { return std::to_string(bytes >> 20) + " MiB"; }

std::uint32_t big_endian32(const unsigned char* bytes) {
  return (std::uint32_t{bytes[0]} << 24) | (std::uint32_t{bytes[1]} << 16) |
         (std::uint32_t{bytes[2]} << 8) | bytes[3];
}

// The bytes of a WOFF2 file's packed stream (its tables as stored,
// transformed or not, before brotli), from its table directory; nothing
// when the directory cannot be read.
std::optional<std::uint64_t> woff2_stream_size(std::span<const unsigned char> woff2) {
  if (woff2.size() < 48) return std::nullopt;
  const unsigned tables = (unsigned{woff2[12]} << 8) | woff2[13];
  std::size_t at = 48;
  const auto byte = [&]() -> std::optional<unsigned> {
    if (at >= woff2.size()) return std::nullopt;
    return woff2[at++];
  };
  const auto base128 = [&]() -> std::optional<std::uint64_t> {
    std::uint64_t value = 0;
    for (int i = 0; i < 5; ++i) {
      const auto b = byte();
      if (!b || (i == 0 && *b == 0x80)) return std::nullopt;
      value = (value << 7) | (*b & 0x7F);
      if ((*b & 0x80) == 0) return value;
    }
    return std::nullopt;
  };
  std::uint64_t total = 0;
  for (unsigned i = 0; i < tables; ++i) {
    const auto flags = byte();
    if (!flags) return std::nullopt;
    bool glyph_table = (*flags & 0x3F) == 10 || (*flags & 0x3F) == 11;  // glyf, loca
    if ((*flags & 0x3F) == 0x3F) {
      if (woff2.size() - at < 4) return std::nullopt;
      glyph_table = std::memcmp(woff2.data() + at, "glyf", 4) == 0 ||
                    std::memcmp(woff2.data() + at, "loca", 4) == 0;
      at += 4;
    }
    // glyf and loca are transformed at version 0, the others at any other; a
    // transformed table is stored at its transformLength.
    const unsigned version = *flags >> 6;
    const bool transformed = glyph_table ? version == 0 : version != 0;
    auto length = base128();
    if (transformed && length) length = base128();
    if (!length) return std::nullopt;
    total += *length;
  }
  return total;
}

// Where the decoder writes the font, as woff2::WOFF2StringOut would: appended,
// or at an offset, past the end too (the bytes between stay zero), up to
// `most` bytes in all. Its memory is the program's own, since an opened
// decoder runs on a C++ library of its own (woff2_decoder.h); and nothing
// thrown may unwind through the decoder, so running out of memory is told
// once it has returned.
class sfnt_out final : public woff2::WOFF2Out {
 public:
  sfnt_out(std::size_t reserved, std::size_t most) : most_(most) { bytes_.reserve(reserved); }

  bool Write(const void* buf, std::size_t n) noexcept override { return Write(buf, Size(), n); }
  bool Write(const void* buf, std::size_t offset, std::size_t n) noexcept override {
    if (offset > most_ || n > most_ - offset) return false;
    try {
      if (offset + n > bytes_.size()) bytes_.resize(offset + n);
    } catch (const std::bad_alloc&) {
      out_of_memory_ = true;
      return false;
    }
    if (n > 0) std::memcpy(bytes_.data() + offset, buf, n);
    return true;
  }
  std::size_t Size() noexcept override { return bytes_.size(); }

  bool out_of_memory() const { return out_of_memory_; }
  std::string take() { return std::move(bytes_); }

 private:
  std::string bytes_;
  std::size_t most_;
  bool out_of_memory_ = false;
};

}  // namespace

std::string unpack_woff2(std::FILE* file, std::uint64_t size, const std::filesystem::path& path) {
  if (size > woff2_file_limit) {
    throw file_error(path, "the WOFF2 file is " + std::to_string(size) + " bytes, more than the " +
                               mebibytes(woff2_file_limit) +
                               " a WOFF2 file may take; no real font packs to as much, so it "
                               "is refused");
  }
  std::vector<unsigned char> packed(static_cast<std::size_t>(size));
  if (!seek_to(file, 0) || std::fread(packed.data(), 1, packed.size(), file) != packed.size()) {
    throw file_error(
        path, "cannot read: " +
                  (std::ferror(file) ? last_error_text() : std::string("the file got shorter")));
  }
  const auto refuse = [&](const std::string& unpacked) {
    throw file_error(path, "the WOFF2 file unpacks to " + unpacked + ", more than the " +
                               mebibytes(woff2_unpacked_limit) +
                               " a font may unpack to; no real font needs as much, so it is "
                               "refused");
  };
  const std::uint64_t declared = packed.size() >= 20 ? big_endian32(packed.data() + 16) : 0;
  if (declared > woff2_unpacked_limit) refuse(std::to_string(declared) + " bytes");
  if (const auto stream = woff2_stream_size(packed)) {
    // The file, its unpacked stream and the font it makes are held at once
    // while it is unpacked; the first two together stay under the limit too.
    if (size + *stream > woff2_unpacked_limit) {
      throw file_error(path, "the WOFF2 file of " + std::to_string(size) +
                                 " bytes and the tables it unpacks to, " + std::to_string(*stream) +
                                 " bytes, would take more than the " +
                                 mebibytes(woff2_unpacked_limit) +
                                 " a font may unpack to; no real font needs as much, so it is "
                                 "refused");
    }
    if (*stream > woff2_packing_limit * size) {
      throw file_error(path, "the WOFF2 file claims to unpack to " + std::to_string(*stream) +
                                 " bytes, too many for a file of " + std::to_string(size) +
                                 " bytes");
    }
  }
  const auto convert = woff2_decoder(path);
  sfnt_out out(static_cast<std::size_t>(declared), woff2_unpacked_limit);
  if (!convert(packed.data(), packed.size(), &out)) {
    if (out.out_of_memory()) throw std::bad_alloc();
    // The declared size may understate what the tables make.
    if (out.Size() + 65536 > woff2_unpacked_limit) {
      throw file_error(path, "the WOFF2 file unpacks to more than the " +
                                 mebibytes(woff2_unpacked_limit) +
                                 " a font may unpack to (more than it declares), so it is refused");
    }
    throw file_error(path, "cannot be read as a font: its WOFF2 data cannot be unpacked");
  }
  return out.take();
}

}  // namespace korvasto
