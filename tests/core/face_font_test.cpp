#include "core/sfnt/face_font.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/file_error.h"
#include "core/get_char.h"
#include "core/sfnt/big_endian.h"
#include "core/sfnt/sfnt_file.h"
#include "tests/support/font_builder.h"

namespace korvasto {
namespace {

using testing::bytes;

std::vector<char_code> read_all(const font_char_list& font) {
  std::vector<char_code> got;
  font([&](char_code code) { got.push_back(code); });
  return got;
}

// What a browser checks of a font it is handed: a directory sorted by tag,
// each table's checksum, and the whole file's summing to the magic number.
void expect_sound_sfnt(const bytes& font) {
  const auto count = be16(font, 4);
  ASSERT_GT(count, 0u);
  std::uint32_t whole = 0;
  for (std::size_t i = 0; i < font.size(); i += 4) whole += be32(font, i);
  EXPECT_EQ(whole, 0xB1B0AFBAu);
  for (std::uint32_t i = 0; i < count; ++i) {
    const auto entry = 12 + 16 * i;
    if (i) EXPECT_LT(be32(font, entry - 16), be32(font, entry));
    const auto at = be32(font, entry + 8), length = be32(font, entry + 12);
    ASSERT_LE(at + length, font.size());
    EXPECT_EQ(at % 4, 0u);
    if (be32(font, entry) == tag("head")) continue;
    std::uint32_t sum = 0;
    for (std::uint32_t j = 0; j < length; j += 4) sum += be32(font, at + j);
    EXPECT_EQ(be32(font, entry + 4), sum);
  }
}

TEST(FaceFont, EachFaceOfACollectionBecomesAFontOfItsOwn) {
  const auto first = testing::named_font("First", {{0x4E00, 0x4E00, 1}});
  const auto second = testing::named_font("Second", {{0x4E01, 0x4E02, 1}});
  const auto dir = testing::fresh_directory("face-font");
  testing::write_file(dir / "pair.ttc", testing::collection({first, second}));
  // Tables the members share are copied into each.
  testing::write_file(dir / "shared.ttc", testing::collection_sharing(first, {std::nullopt, {}}));
  testing::write_file(dir / "one.woff", testing::woff(second));
  const struct {
    const char* file;
    long face;
    std::vector<char_code> codes;
    const char* name;
  } cases[] = {{"pair.ttc", 0, {0x4E00}, "First Regular"},
               {"pair.ttc", 1, {0x4E01, 0x4E02}, "Second Regular"},
               {"shared.ttc", 1, {0x4E00}, "First Regular"},
               {"one.woff", 0, {0x4E01, 0x4E02}, "Second Regular"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " face " + std::to_string(c.face));
    const auto cut = face_font(sfnt_file(dir / c.file), c.face);
    expect_sound_sfnt(cut);
    testing::write_file(dir / "cut.ttf", cut);
    const auto face = font_import(dir / "cut.ttf");
    EXPECT_EQ(face.face_count(), 1);
    EXPECT_EQ(read_all(face), c.codes);
    EXPECT_EQ(face.face_name(), c.name);
  }
}

TEST(FaceFont, AFaceOfNoTablesIsRefusedNamingIt) {
  const auto font = testing::named_font("First", {{0x4E00, 0x4E00, 1}});
  auto pair = testing::collection({font, font});
  // Every table of the second member past the end of the file.
  const auto member = be32(pair, 16);
  for (std::uint32_t i = 0; i < be16(pair, member + 4); ++i) {
    for (int b = 0; b < 4; ++b) pair[member + 12 + 16 * i + 8 + b] = 0xFF;
  }
  const auto dir = testing::fresh_directory("face-font-none");
  testing::write_file(dir / "none.ttc", pair);
  EXPECT_FALSE(face_font(sfnt_file(dir / "none.ttc"), 0).empty());
  try {
    face_font(sfnt_file(dir / "none.ttc"), 1);
    FAIL() << "no error";
  } catch (const file_error& e) {
    EXPECT_NE(std::string(e.what()).find("none.ttc"), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find("holds no table"), std::string::npos) << e.what();
  }
}

}  // namespace
}  // namespace korvasto
