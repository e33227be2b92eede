// Writes the tiny fonts that seed the font fuzzer: one of each subtable kind
// the reader handles, and the shapes it must survive.
//   make_font_seeds tests/fuzz/corpus/font
#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/font_builder.h"

using namespace korvasto::testing;

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_font_seeds DIR\n");
    return 2;
  }
  const std::filesystem::path dir = argv[1];
  std::filesystem::create_directories(dir);
  const code_map cjk{{0x2F00, 1}, {0x3400, 2}, {0x4E00, 3}, {0x4E2D, 4}, {0x9FFF, 5}, {0xF900, 6}};
  const auto plain = font_with_cmap({{3, 1, format4(cjk)}});
  const std::vector<std::pair<std::string, bytes>> seeds{
      {"format0", font_with_cmap({{1, 0, format0({{0x41, 1}, {0xFF, 2}})}})},
      {"format4", plain},
      {"format12",
       font_with_cmap(
           {{3, 10,
             format12({{0x3400, 0x3410, 1}, {0x20000, 0x20005, 20}, {0x30000, 0x30002, 30}})}})},
      {"format13",
       font_with_cmap({{3, 10, format13({{0x4E00, 0x4E20, 7}, {0x31340, 0x31400, 8}})}})},
      {"format14", font_with_cmap({{3, 1, format4(cjk)}, {0, 5, format14({0x4E00, 0x4E2D})}})},
      {"legacy-big5", font_with_cmap({{3, 4, format4({{0xA440, 1}})}, {3, 1, format4(cjk)}})},
      {"offset-past-end", font_with_cmap({{3, 1, {}}, {3, 10, format12({{0x4E00, 0x4E01, 1}})}})},
      {"glyphs-past-count", font_with_cmap({{3, 10, format12({{0x4E00, 0x9FFF, 100}})}}, 16)},
      {"collection", collection({plain, font_with_cmap({{3, 1, format4({{0x2E80, 1}})}})})},
      {"woff", woff(plain)},
      // A dropped record that looks like the kept one after it.
      {"dropped-like-kept", font_with_cmap({{3, 1,
                                             [&] {
                                               auto broken = format4(cjk);
                                               broken[6] = 0xFF;
                                               return broken;
                                             }()},
                                            {3, 1, format4(cjk)}})},
      {"shared-subtable", font_with_cmap({{0, 3, format4(cjk)}, {3, 1, {}, 0}})},
      {"unicode-names", font_with({{"cmap", cmap_table({{3, 1, format4(cjk)}})},
                                   {"name", name_table({{3, 1, 0x0804, 1, u"宋体"},
                                                        {0, 4, 0, 2, u"\U00020000"},
                                                        {3, 1, 0x0409, 16, u"Song"}})}})},
  };
  for (const auto& [name, data] : seeds) write_file(dir / (name + ".ttf"), data);
  return 0;
}
