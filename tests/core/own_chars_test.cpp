// The user's own characters: read from a text file a piece at a time, or
// taken from the command line with U+ escapes.
#include "core/own_chars.h"

#include <gtest/gtest.h>

#include <fstream>

#include "core/file_error.h"
#include "tests/support/font_builder.h"

namespace korvasto {
namespace {

namespace fs = std::filesystem;

std::string error_of(const fs::path& file) {
  try {
    read_own_chars(file);
  } catch (const file_error& e) {
    return e.what();
  }
  return "";
}

// White space, control characters and byte-order marks do not count; every
// other character counts once, ascending, one cut by the end of a piece read
// as well as any.
TEST(OwnChars, DistinctCharactersOfAFileReadInPieces) {
  const auto dir = testing::fresh_directory("own-chars");
  // 𠮷 (four bytes) starts three bytes before the first piece's end.
  std::string text = "\xEF\xBB\xBF";
  text += std::string(65536 - 3 - 3, 'a');
  text += "𠮷\t中 \r\n\u3000国中\u00A0\u0085\uFEFF\x01\x7F" + std::string("b\n");
  testing::write_file(dir / "text.txt", text);
  const auto own = read_own_chars(dir / "text.txt");
  EXPECT_EQ(own.name, "text.txt");
  EXPECT_EQ(own.codes, (std::vector<char_code>{'a', 'b', 0x4E2D, 0x56FD, 0x20BB7}));
}

TEST(OwnChars, FilesThatCannotBeCountedNameTheFileAndWhy) {
  const auto dir = testing::fresh_directory("own-chars-bad");
  struct bad_case {
    std::string name;
    std::string bytes;
    std::string reason;
  };
  const std::vector<bad_case> cases{
      {"latin1.txt", "one\ntwo\nd\xE9j\xE0\n", "line 3: is not UTF-8"},
      {"surrogate.txt", "\xED\xA0\x80", "line 1: is not UTF-8"},
      {"overlong.txt", "\n\xC0\xAF", "line 2: is not UTF-8"},
      {"cut.txt", "中\xE4\xB8", "line 1: is not UTF-8"},
      {"blank.txt", "\xEF\xBB\xBF \t\r\n\u3000\n", "holds no character to count"},
      {"empty.txt", "", "holds no character to count"},
  };
  for (const auto& c : cases) {
    testing::write_file(dir / c.name, c.bytes);
    EXPECT_EQ(error_of(dir / c.name), (dir / c.name).string() + ": " + c.reason) << c.name;
  }
  // A character cut where a piece ends, then broken in the next.
  testing::write_file(dir / "split.txt", std::string(65535, 'a') + "\xE4" + "x");
  EXPECT_EQ(error_of(dir / "split.txt"), (dir / "split.txt").string() + ": line 1: is not UTF-8");
  EXPECT_NE(error_of(dir).find("is a directory"), std::string::npos);
  // A sparse file far larger than any text is refused before it is read.
  { std::ofstream sparse(dir / "sparse.txt", std::ios::binary); }
  fs::resize_file(dir / "sparse.txt", own_text_limit + 1);
  EXPECT_EQ(
      error_of(dir / "sparse.txt"),
      (dir / "sparse.txt").string() + ": is larger than 1 GiB, more text than korvasto counts");
#ifndef _WIN32
  EXPECT_NE(error_of("/dev/zero").find("is a device"), std::string::npos);
#endif
}

TEST(OwnChars, TextTakesCodePointsWrittenUPlusHex) {
  EXPECT_EQ(own_chars_of_text("𠮷U+2A6D6u+4e00 +41").codes,
            (std::vector<char_code>{'+', '1', '4', 0x4E00, 0x20BB7, 0x2A6D6}));
  EXPECT_EQ(own_chars_of_text("U+1F600U+10FFFF").codes,
            (std::vector<char_code>{0x1F600, 0x10FFFF}));
  // A U+ without four hex digits after it is a typing mistake.
  for (const char* bad : {"U+110000", "U+D800", "\xFF", " \t", "U+41", "U+", "u+12x"}) {
    EXPECT_THROW(own_chars_of_text(bad), std::invalid_argument) << bad;
  }
}

// Runs ascend within a subtable; a later subtable starts low again and may
// map what an earlier one did.
TEST(OwnChars, MarksCountEachCharacterOnceWhateverTheRuns) {
  const own_chars own{"text", {'a', 'c', 0x4E00, 0x4E2D, 0x20BB7}};
  own_marks marks(own);
  for (const code_run run : std::vector<code_run>{
           {'a', 'a'}, {'d', 0x4DFF}, {0x4E2D, 0x4E2D}, {'a', 'b'}, {0x4E2D, 0x20BB7}}) {
    marks.add(run);
  }
  EXPECT_EQ(marks.count(), 3u);
  EXPECT_EQ(marks.missing(), (std::vector<char_code>{'c', 0x4E00}));
}

}  // namespace
}  // namespace korvasto
