#include "tests/support/woff_builder.h"

#include <zlib.h>

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace korvasto::testing {
namespace {

// Writes bits of a brotli stream, lowest bit first.
class bit_writer {
 public:
  void put(std::uint32_t value, int bits) {
    for (int i = 0; i < bits; ++i) {
      if (used_ == 0) out.push_back(0);
      out.back() |= static_cast<std::uint8_t>(((value >> i) & 1) << used_);
      used_ = (used_ + 1) % 8;
    }
  }
  void to_byte() { used_ = 0; }
  bytes out;

 private:
  int used_ = 0;
};

// `data` as a brotli stream of stored (uncompressed) meta-blocks: valid for
// any decoder, and no encoder needed.
bytes brotli_stored(const bytes& data) {
  bit_writer w;
  w.put(0, 1);  // a window of 2^16 bytes
  for (std::size_t at = 0; at < data.size(); at += 65536) {
    const auto size = std::min<std::size_t>(65536, data.size() - at);
    w.put(0, 1);  // not the last meta-block
    w.put(0, 2);  // its length in four nibbles
    w.put(static_cast<std::uint32_t>(size - 1), 16);
    w.put(1, 1);  // stored
    w.to_byte();
    w.out.insert(w.out.end(), data.begin() + static_cast<std::ptrdiff_t>(at),
                 data.begin() + static_cast<std::ptrdiff_t>(at + size));
  }
  w.put(1, 1);  // the last meta-block, empty
  w.put(1, 1);
  return w.out;
}

void put_base128(bytes& out, std::uint32_t value) {
  bytes digits;
  do {
    digits.insert(digits.begin(), static_cast<std::uint8_t>(value & 0x7F));
    value >>= 7;
  } while (value != 0);
  for (std::size_t i = 0; i + 1 < digits.size(); ++i) digits[i] |= 0x80;
  out.insert(out.end(), digits.begin(), digits.end());
}

void put_255ushort(bytes& out, std::uint16_t value) {
  if (value < 253) {
    out.push_back(static_cast<std::uint8_t>(value));
    return;
  }
  out.push_back(253);
  out.push_back(static_cast<std::uint8_t>(value >> 8));
  out.push_back(static_cast<std::uint8_t>(value & 0xFF));
}

}  // namespace

void set32(bytes& data, std::size_t at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) data.at(at + i) = static_cast<std::uint8_t>(value >> (24 - 8 * i));
}

std::uint32_t get32(const bytes& data, std::size_t at) {
  std::uint32_t value = 0;
  for (int i = 0; i < 4; ++i) value = (value << 8) | data.at(at + i);
  return value;
}

std::pair<std::size_t, std::size_t> find_table(const bytes& font, const std::string& tag) {
  const std::size_t tables = (font.at(4) << 8) | font.at(5);
  for (std::size_t i = 0; i < tables; ++i) {
    const std::size_t record = 12 + 16 * i;
    if (std::equal(tag.begin(), tag.end(), font.begin() + record)) {
      return {get32(font, record + 8), get32(font, record + 12)};
    }
  }
  return {0, 0};
}

// `font` as a WOFF file with one more table, 'zzzz': `zeros` zero bytes,
// deflated, so that a small file unpacks to a large font.
bytes woff_with_zeros(const bytes& font, std::size_t zeros) {
  bytes packed(compressBound(static_cast<uLong>(zeros)) / 64 + 4096);
  z_stream z{};
  deflateInit(&z, Z_BEST_COMPRESSION);
  const bytes chunk(1 << 16);
  z.next_out = packed.data();
  z.avail_out = static_cast<uInt>(packed.size());
  for (std::size_t left = zeros; left > 0;) {
    const auto step = std::min(left, chunk.size());
    z.next_in = const_cast<Bytef*>(chunk.data());
    z.avail_in = static_cast<uInt>(step);
    left -= step;
    deflate(&z, left == 0 ? Z_FINISH : Z_NO_FLUSH);
  }
  if (z.avail_out == 0) throw std::runtime_error("deflate needs a larger buffer");
  packed.resize(z.total_out);
  deflateEnd(&z);

  struct entry {
    std::string tag;
    bytes data;
    std::size_t unpacked;
  };
  std::vector<entry> tables;
  const std::size_t count = (font.at(4) << 8) | font.at(5);
  for (std::size_t i = 0; i < count; ++i) {
    const std::string tag(font.begin() + 12 + 16 * i, font.begin() + 16 + 16 * i);
    const auto [at, length] = find_table(font, tag);
    tables.push_back({tag, bytes(font.begin() + at, font.begin() + at + length), length});
  }
  tables.push_back({"zzzz", packed, zeros});

  bytes out(44 + 20 * tables.size());
  std::size_t unpacked = 12 + 16 * tables.size();
  for (std::size_t i = 0; i < tables.size(); ++i) {
    const std::size_t record = 44 + 20 * i;
    std::copy(tables[i].tag.begin(), tables[i].tag.end(), out.begin() + record);
    set32(out, record + 4, static_cast<std::uint32_t>(out.size()));
    set32(out, record + 8, static_cast<std::uint32_t>(tables[i].data.size()));
    set32(out, record + 12, static_cast<std::uint32_t>(tables[i].unpacked));
    out.insert(out.end(), tables[i].data.begin(), tables[i].data.end());
    out.resize((out.size() + 3) & ~std::size_t{3});
    unpacked += (tables[i].unpacked + 3) & ~std::size_t{3};
  }
  std::copy_n("wOFF", 4, out.begin());
  set32(out, 4, 0x00010000);
  set32(out, 8, static_cast<std::uint32_t>(out.size()));
  out[12] = 0;
  out[13] = static_cast<std::uint8_t>(tables.size());
  set32(out, 16, static_cast<std::uint32_t>(unpacked));
  out[20] = 1;  // version 1.0
  return out;
}

bytes woff2_with_zeros(const bytes& font, std::size_t zeros, std::uint16_t faces) {
  return woff2_of(font, {{"zzzz", bytes(zeros)}}, faces, brotli_stored);
}

bytes woff2_of(const bytes& font, const std::vector<table>& more, std::uint16_t faces,
               const std::function<bytes(const bytes&)>& pack) {
  std::vector<std::pair<std::string, bytes>> tables;
  const std::size_t count = (font.at(4) << 8) | font.at(5);
  for (std::size_t i = 0; i < count; ++i) {
    const std::string tag(font.begin() + 12 + 16 * i, font.begin() + 16 + 16 * i);
    const auto [at, length] = find_table(font, tag);
    tables.push_back({tag, bytes(font.begin() + at, font.begin() + at + length)});
  }
  for (const auto& extra : more) tables.push_back({extra.tag, extra.data});
  // A collection's glyf and loca must follow each other in the directory.
  const auto tag_is = [](const char* tag) {
    return [tag](const auto& t) { return t.first == tag; };
  };
  const auto loca = std::find_if(tables.begin(), tables.end(), tag_is("loca"));
  if (loca != tables.end()) {
    auto moved = *loca;
    tables.erase(loca);
    tables.insert(std::find_if(tables.begin(), tables.end(), tag_is("glyf")) + 1, moved);
  }
  bytes directory, stream;
  std::size_t sfnt_size = 12 + 16 * tables.size();
  for (const auto& [tag, data] : tables) {
    // A tag of its own (63), and no transform: version 3 for glyf and loca,
    // 0 for the others.
    directory.push_back(tag == "glyf" || tag == "loca" ? 0xFF : 0x3F);
    directory.insert(directory.end(), tag.begin(), tag.end());
    put_base128(directory, static_cast<std::uint32_t>(data.size()));
    stream.insert(stream.end(), data.begin(), data.end());
    sfnt_size += (data.size() + 3) & ~std::size_t{3};
  }
  if (faces > 0) {
    bytes fonts(4);
    set32(fonts, 0, 0x00010000);
    put_255ushort(fonts, faces);
    for (std::uint16_t i = 0; i < faces; ++i) {
      put_255ushort(fonts, static_cast<std::uint16_t>(tables.size()));
      fonts.resize(fonts.size() + 4);
      set32(fonts, fonts.size() - 4, 0x00010000);
      for (std::uint16_t t = 0; t < tables.size(); ++t) put_255ushort(fonts, t);
    }
    directory.insert(directory.end(), fonts.begin(), fonts.end());
  }
  const auto packed = pack(stream);
  bytes out(48);
  std::copy_n("wOF2", 4, out.begin());
  set32(out, 4, faces > 0 ? 0x74746366 : 0x00010000);
  out[12] = 0;
  out[13] = static_cast<std::uint8_t>(tables.size());
  set32(out, 16, static_cast<std::uint32_t>(sfnt_size));
  set32(out, 20, static_cast<std::uint32_t>(packed.size()));
  out[24] = 1;  // version 1.0
  out.insert(out.end(), directory.begin(), directory.end());
  out.insert(out.end(), packed.begin(), packed.end());
  out.resize((out.size() + 3) & ~std::size_t{3});
  set32(out, 8, static_cast<std::uint32_t>(out.size()));
  return out;
}
}  // namespace korvasto::testing
