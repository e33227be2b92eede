// Writes a WOFF2 collection whose members all share one large 'CFF ' table
// whose charstrings fan out through subroutines that never draw: each
// glyph calls a subroutine that calls the next four times, eight deep, down
// to one of hints alone that fills the table. Packed with brotli, it is a
// few hundred kilobytes.
//   make_shared_cff_woff2 OUT MEMBERS MIB
#include <brotli/encode.h>

#include <cstdlib>
#include <iostream>
#include <stdexcept>
#include <string>

#include "tests/support/font_builder.h"
#include "tests/support/woff_builder.h"

namespace t = korvasto::testing;

namespace {

void put32(t::bytes& out, std::size_t value) {
  for (int shift = 24; shift >= 0; shift -= 8)
    out.push_back(static_cast<std::uint8_t>(value >> shift));
}

// An INDEX of `items`, its offsets four bytes each.
t::bytes index_of(const std::vector<t::bytes>& items) {
  t::bytes out{static_cast<std::uint8_t>(items.size() >> 8),
               static_cast<std::uint8_t>(items.size() & 0xFF), 4};
  std::size_t offset = 1;
  put32(out, offset);
  for (const auto& item : items) put32(out, offset += item.size());
  for (const auto& item : items) out.insert(out.end(), item.begin(), item.end());
  return out;
}

t::bytes fan_out_cff(std::uint16_t glyphs, std::size_t size) {
  constexpr int depth = 8;
  std::vector<t::bytes> subrs;
  for (int i = 0; i + 1 < depth; ++i) {
    t::bytes subr;
    for (int call = 0; call < 4; ++call) {
      subr.push_back(static_cast<std::uint8_t>(i + 1 - 107 + 139));  // the next, biased
      subr.push_back(29);                                            // callgsubr
    }
    subr.push_back(11);  // return
    subrs.push_back(subr);
  }
  t::bytes hints;
  while (hints.size() + 4 < size) hints.insert(hints.end(), {139, 140, 1});  // 0 1 hstem
  hints.push_back(11);
  subrs.push_back(std::move(hints));
  const std::vector<t::bytes> charstrings(glyphs, t::bytes{32, 29, 14});  // -107 callgsubr endchar
  const t::bytes head{1, 0, 4, 4};
  const t::bytes names = index_of({t::bytes{'F', 'a', 'n'}});
  const auto global = index_of(subrs);
  const auto glyph_index = index_of(charstrings);
  constexpr std::size_t top_size = 17;
  const std::size_t top_index_size = 2 + 1 + 8 + top_size, strings_size = 2;
  const std::size_t charstrings_at =
      head.size() + names.size() + top_index_size + strings_size + global.size();
  const std::size_t private_at = charstrings_at + glyph_index.size();
  t::bytes top;
  top.push_back(29);
  put32(top, charstrings_at);
  top.push_back(17);
  top.push_back(29);
  put32(top, 0);  // an empty Private DICT
  top.push_back(29);
  put32(top, private_at);
  top.push_back(18);
  t::bytes out = head;
  out.insert(out.end(), names.begin(), names.end());
  const auto tops = index_of({top});
  out.insert(out.end(), tops.begin(), tops.end());
  out.insert(out.end(), {0, 0});  // no strings
  out.insert(out.end(), global.begin(), global.end());
  out.insert(out.end(), glyph_index.begin(), glyph_index.end());
  if (out.size() != private_at) throw std::logic_error("the CFF layout is off");
  return out;
}

t::bytes brotli(const t::bytes& data) {
  std::size_t size = BrotliEncoderMaxCompressedSize(data.size());
  t::bytes out(size);
  if (!BrotliEncoderCompress(5, 24, BROTLI_MODE_GENERIC, data.size(), data.data(), &size,
                             out.data())) {
    throw std::runtime_error("brotli could not pack the stream");
  }
  out.resize(size);
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::cerr << "usage: make_shared_cff_woff2 OUT MEMBERS MIB\n";
    return 2;
  }
  const auto members = static_cast<std::uint16_t>(std::stoi(argv[2]));
  const std::size_t size = std::stoul(argv[3]) << 20;
  constexpr std::uint16_t glyphs = 65535;
  const auto cmap = t::cmap_table({{3, 10, t::format12({{0x4E00, 0x4E00 + glyphs - 2, 1}})}});
  const auto font = t::font_with({{"cmap", cmap}}, glyphs);
  t::write_file(argv[1], t::woff2_of(font, {{"CFF ", fan_out_cff(glyphs, size)}}, members, brotli));
  return 0;
}
