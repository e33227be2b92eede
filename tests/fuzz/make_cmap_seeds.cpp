// Writes the tiny fonts that seed the 'cmap' fuzzer besides the font corpus:
// each format the reader decodes, and the shapes of the bad-input table.
//   make_cmap_seeds tests/fuzz/corpus/cmap
#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/font_builder.h"

using namespace korvasto::testing;

namespace {

struct segment {
  std::uint16_t start;
  std::uint16_t end;
  std::uint16_t delta;
};

// Format 4 of the given segments, stored in the order given, with no glyph
// arrays: glyph (code + delta) mod 65536.
bytes format4_segments(const std::vector<segment>& segments) {
  bytes out;
  const auto put16 = [&](std::uint32_t v) {
    out.push_back(static_cast<std::uint8_t>(v >> 8));
    out.push_back(static_cast<std::uint8_t>(v));
  };
  put16(4);
  put16(static_cast<std::uint32_t>(16 + 8 * segments.size()));
  put16(0);
  put16(static_cast<std::uint32_t>(2 * segments.size()));
  put16(0);
  put16(0);
  put16(0);
  for (const auto& s : segments) put16(s.end);
  put16(0);
  for (const auto& s : segments) put16(s.start);
  for (const auto& s : segments) put16(s.delta);
  for (std::size_t i = 0; i < segments.size(); ++i) put16(0);
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_cmap_seeds DIR\n");
    return 2;
  }
  const std::filesystem::path dir = argv[1];
  std::filesystem::create_directories(dir);
  code_map reversed;
  for (std::uint32_t i = 40; i-- > 0;) {
    reversed.push_back({0x4E00 + 2 * i, static_cast<std::uint16_t>(1 + i)});
  }
  const std::vector<std::pair<std::string, bytes>> seeds{
      {"format2", font_with_cmap({{0, 3,
                                   format2({{0x41, 1},
                                            {0x81, 2},
                                            {0x4E00, 3},
                                            {0x4E2D, 4},
                                            {0x4E2E, 0},
                                            {0x9FFF, 63},
                                            {0xF900, 64}})}})},
      {"format6", font_with_cmap({{3, 1, format6(0x4DFE, {1, 0, 2, 100, 3})}})},
      {"format8",
       font_with_cmap(
           {{3, 10,
             format8({{0x4E00, 0x4E02, 1}, {0x20000, 0x20010, 60}, {0x30000, 0x30001, 0}})}})},
      {"format10", font_with_cmap({{3, 10, format10(0x2A6DE, {1, 0, 3, 70, 5})}})},
      {"format4-reversed", font_with_cmap({{3, 1, format4(reversed)}})},
      {"format4-overlapping",
       font_with_cmap({{3, 1,
                        format4_segments({{0x4E00, 0x4E10, static_cast<std::uint16_t>(-0x4DFF)},
                                          {0x4E08, 0x4E20, 0},
                                          {0xFFFF, 0xFFFF, 1}})}})},
      {"format4-delta-wraps",
       font_with_cmap({{3, 1,
                        format4_segments({{0x10, 0x40, static_cast<std::uint16_t>(-0x20)},
                                          {0xFFF0, 0xFFFE, 0x20},
                                          {0xFFFF, 0xFFFF, 1}})}},
                      64)},
      {"unicode-besides-others", font_with_cmap({{1, 0, format0({{0x41, 1}})},
                                                 {3, 0, format4({{0xF041, 1}})},
                                                 {4, 0, format4({{0x5000, 1}})},
                                                 {3, 10, format12({{0x4E00, 0x4E05, 1}})}})},
      {"format12-past-count-mid-group",
       font_with_cmap({{3, 10, format12({{0x4E00, 0xFFFFFF00, 60}})}}, 64)},
      {"format13-every-code", font_with_cmap({{3, 10, format13({{0, 0xFFFFFFFF, 1}})}})},
  };
  for (const auto& [name, data] : seeds) write_file(dir / (name + ".ttf"), data);
  return 0;
}
