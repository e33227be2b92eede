// The user's own characters, from a text file or the command line, counted as
// one more row after every row of the catalogue.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "core/char_code.h"

namespace korvasto {

// The key of the own characters' row, after every row of the catalogue.
inline constexpr std::string_view own_chars_key = "chars";

// The distinct characters of a text that a font must map to set it: neither
// white space nor control characters, nor byte-order marks.
struct own_chars {
  // The file's name, or the text as given (a passage: "text of N characters").
  std::string name;
  std::vector<char_code> codes;  // Ascending, each once.
};

// True for a code that is white space or a control character, or a
// byte-order mark: none is set with a glyph of its own.
bool is_uncounted(char_code code);

// What a text that is not UTF-8 looks like, from its first bytes (`start`)
// and those from where it stops being UTF-8 (`at`): "; it looks like
// UTF-16 (...): iconv -f UTF-16 -t UTF-8 converts it", the same for UTF-32 and
// GB 18030, or "".
std::string_view text_encoding_hint(std::string_view start, std::string_view at);

// How many bytes from where a text stops being UTF-8 the hint looks at.
inline constexpr std::size_t encoding_hint_bytes = 256;

// The largest text read_own_chars takes: beyond any manuscript, far below a
// sparse file's pretended size.
inline constexpr std::uint64_t own_text_limit = std::uint64_t{1} << 30;

// What read_own_chars reads a text with: its bytes in pieces of any size, a
// character cut between two pieces read as well as any other.
class own_text_scanner {
 public:
  // `file` names the text in errors.
  explicit own_text_scanner(std::filesystem::path file);
  // Throws file_error naming the file and the line when the text is not
  // UTF-8, once it holds the bytes the hint looks at (or in finish): the
  // message is the same however the text is cut into pieces.
  void feed(std::string_view piece);
  // The text's distinct characters, white space, control characters and
  // byte-order marks aside, ascending. Throws file_error when the text ends
  // inside a character or holds no character to count.
  std::vector<char_code> finish() const;

 private:
  // `at`, then `more`: the bytes from where the text stops being UTF-8.
  // Keeps them for the hint and throws once it has enough of them.
  void not_utf8(std::string_view at, std::string_view more = {});
  [[noreturn]] void throw_not_utf8() const;
  void add(char_code code);

  std::filesystem::path file_;
  // Every code seen, a bit each: the Basic Multilingual Plane's, where
  // nearly every character of a text lies, in 8 KB, and the other planes'
  // in 128 KB made only for a text that has one of them. Each fresh page
  // costs a fault (some 3 µs here), and a 1 MB Chinese text touches two.
  std::vector<std::uint64_t> bmp_;
  std::vector<std::uint64_t> beyond_;
  std::string carry_;        // The first bytes of a character the last piece cut.
  std::string start_;        // The text's first bytes, for its byte-order mark.
  bool broken_ = false;      // The text stopped being UTF-8 ...
  std::string after_break_;  // ... and these bytes follow, for the hint.
  std::uint64_t line_ = 1;
};

// The characters of the UTF-8 text file at `path`, "-" for standard input,
// read a piece at a time: memory stays the same whatever the file's size.
// Throws file_error naming the file when it cannot be read, is not a regular
// file, is larger than own_text_limit, is not UTF-8 (naming the line), or
// holds no character to count.
own_chars read_own_chars(const std::filesystem::path& path);

// The longest text, in characters, that names its own row; a longer one,
// or one with control characters or line ends, is a passage.
inline constexpr std::size_t own_label_limit = 24;

// The characters of `text`, UTF-8 from the command line, where "U+" and four
// to six hex digits stand for that code point. Throws std::invalid_argument
// saying why when the text is not UTF-8, names no code point, has a "U+"
// without four hex digits after it, or holds no character to count.
own_chars own_chars_of_text(std::string_view text);

// Which characters of `own` a face maps, marked run by run as the font
// reader hands its runs over. Runs that ascend (those of one subtable) walk
// the characters once with them: a search for each run made --chars with a
// 1 MB text cost a third more on a ten-face collection.
class own_marks {
 public:
  explicit own_marks(const own_chars& own) : own_(&own), mapped_(own.codes.size()) {}
  void add(code_run run);
  // How many are mapped, and those that are not, ascending.
  std::size_t count() const;
  std::vector<char_code> missing() const;

 private:
  const own_chars* own_;
  std::vector<bool> mapped_;
  std::size_t next_ = 0;      // The first character past the last run.
  char_code last_first_ = 0;  // The last run's first code.
};

}  // namespace korvasto
