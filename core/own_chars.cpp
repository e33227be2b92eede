#include "core/own_chars.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <utility>

#include "core/empty_glyphs.h"
#include "core/file_error.h"
#include "core/input_file.h"
#include "core/utf8.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

namespace korvasto {
namespace {

constexpr char_code code_end = 0x110000;
constexpr char_code bmp_end = 0x10000;

file_error too_large(const std::filesystem::path& path) {
  return file_error(path, "is larger than 1 GiB, more text than korvasto counts");
}

char_code decode(std::string_view sequence) { return *single_code_point(sequence); }

// True when `text` is the well-formed start of one character that goes on
// past its end.
bool cut_by_the_end(std::string_view text) {
  const auto lead = utf8_lead_byte(static_cast<unsigned char>(text[0]));
  if (!lead || text.size() > static_cast<std::size_t>(lead->continuation)) return false;
  for (std::size_t i = 1; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    const auto low = i == 1 ? lead->low : 0x80, high = i == 1 ? lead->high : 0xBF;
    if (byte < low || byte > high) return false;
  }
  return true;
}

// Reads `file` to its end through `scanner`, a piece at a time: a piece of
// 64 KB stays in the cache between the read and the decoding (the figure is
// in docs/performance.md).
void read_all(std::FILE* file, const std::filesystem::path& path, own_text_scanner& scanner) {
  std::array<char, 65536> piece;
  std::uint64_t total = 0;
  for (;;) {
    const auto got = std::fread(piece.data(), 1, piece.size(), file);
    if (got == 0) {
      if (std::ferror(file)) throw file_error(path, "cannot read: " + last_error_text());
      return;
    }
    total += got;
    if (total > own_text_limit) throw too_large(path);
    scanner.feed({piece.data(), got});
  }
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Whether `bytes` go on as GB 18030 would for a while: pairs (81..FE,
// 40..FE but 7F) and quadruples (81..FE, 30..39, 81..FE, 30..39) with ASCII
// between, a sequence cut by the end aside; at least two of them all of high
// bytes (as most Chinese characters are), which Latin-1 text, an accented
// letter before a plain one, seldom has.
bool looks_like_gb18030(std::string_view bytes) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
  const auto lead = [](unsigned b) { return b >= 0x81 && b <= 0xFE; };
  const auto digit = [](unsigned b) { return b >= 0x30 && b <= 0x39; };
  bytes = bytes.substr(0, encoding_hint_bytes);
  std::size_t i = 0, high = 0;
  while (i < bytes.size()) {
    if (byte(i) < 0x80) {
      ++i;
      continue;
    }
    if (!lead(byte(i))) return false;
    if (i + 1 == bytes.size()) break;
    const auto second = byte(i + 1);
    if (second >= 0x40 && second <= 0xFE && second != 0x7F) {
      high += second >= 0x80;
      i += 2;
    } else if (digit(second)) {
      if (i + 3 >= bytes.size()) break;
      if (!lead(byte(i + 2)) || !digit(byte(i + 3))) return false;
      ++high;
      i += 4;
    } else {
      return false;
    }
  }
  return high > 1;
}

}  // namespace

bool is_uncounted(char_code code) {
  // Control characters (Cc) and Unicode's White_Space, and U+FEFF.
  return code < 0x20 || (code >= 0x7F && code <= 0x9F) || is_white_space(code) || code == 0xFEFF;
}

own_text_scanner::own_text_scanner(std::filesystem::path file)
    : file_(std::move(file)), bmp_(bmp_end / 64) {}

std::string_view text_encoding_hint(std::string_view start, std::string_view at) {
  using namespace std::string_view_literals;
  if (start.starts_with("\xFF\xFE\0\0"sv) || start.starts_with("\0\0\xFE\xFF"sv)) {
    return "; it looks like UTF-32 (it starts with a byte-order mark): iconv -f UTF-32 -t UTF-8 "
           "converts it";
  }
  if (start.starts_with("\xFF\xFE") || start.starts_with("\xFE\xFF")) {
    return "; it looks like UTF-16 (it starts with a byte-order mark): iconv -f UTF-16 -t UTF-8 "
           "converts it";
  }
  if (looks_like_gb18030(at)) {
    return "; it looks like GB 18030 (or GBK, GB 2312): iconv -f GB18030 -t UTF-8 converts it";
  }
  return "";
}

void own_text_scanner::not_utf8(std::string_view at, std::string_view more) {
  broken_ = true;
  after_break_.assign(at.substr(0, encoding_hint_bytes));
  after_break_ += more.substr(0, encoding_hint_bytes - after_break_.size());
  if (after_break_.size() == encoding_hint_bytes) throw_not_utf8();
}

void own_text_scanner::throw_not_utf8() const {
  throw file_error(file_, "line " + std::to_string(line_) + ": is not UTF-8" +
                              std::string(text_encoding_hint(start_, after_break_)));
}

// Every code, those that do not count too: they are left out once, in
// finish, rather than for each character of the text.
void own_text_scanner::add(char_code code) {
  if (code < bmp_end) {
    bmp_[code >> 6] |= std::uint64_t{1} << (code & 63);
    return;
  }
  if (beyond_.empty()) beyond_.resize((code_end - bmp_end) / 64);
  beyond_[(code - bmp_end) >> 6] |= std::uint64_t{1} << (code & 63);
}

void own_text_scanner::feed(std::string_view text) {
  if (start_.size() < 4) start_ += text.substr(0, 4 - start_.size());
  if (broken_) {
    after_break_ += text.substr(0, encoding_hint_bytes - after_break_.size());
    if (after_break_.size() == encoding_hint_bytes) throw_not_utf8();
    return;
  }
  if (!carry_.empty()) {
    // Completes the character the last piece cut.
    const auto need = static_cast<std::size_t>(
                          utf8_lead_byte(static_cast<unsigned char>(carry_[0]))->continuation) +
                      1;
    while (carry_.size() < need && !text.empty()) {
      carry_ += text.front();
      text.remove_prefix(1);
    }
    if (carry_.size() < need) {
      if (!cut_by_the_end(carry_)) not_utf8(carry_);
      return;
    }
    if (utf8_sequence_length(carry_) != carry_.size()) return not_utf8(carry_, text);
    add(decode(carry_));
    carry_.clear();
  }
  // Decoded here: this loop is what a long text costs. A run of ASCII and
  // a run of three-byte characters each go round a loop of their own, so
  // that only the change from one to the other is a branch the processor
  // cannot foresee (docs/performance.md). The bits and the line count are
  // locals, since a store may alias any member.
  const auto* at = reinterpret_cast<const unsigned char*>(text.data());
  const auto* const end = at + text.size();
  auto* const bmp = bmp_.data();
  auto line = line_;
  while (at < end) {
    if (*at < 0x80) {
      do {
        const unsigned byte = *at;
        line += byte == '\n';
        bmp[byte >> 6] |= std::uint64_t{1} << (byte & 63);
        ++at;
      } while (at < end && *at < 0x80);
      continue;
    }
    // E0..EF and two continuations, whose value is neither overlong nor a
    // surrogate.
    const auto* const run = at;
    while (end - at > 2) {
      const unsigned lead = at[0], second = at[1], third = at[2];
      const unsigned code = (lead & 0x0F) << 12 | (second & 0x3F) << 6 | (third & 0x3F);
      if ((lead & 0xF0) != 0xE0 || ((second << 8 | third) & 0xC0C0) != 0x8080 || code < 0x800 ||
          code - 0xD800 < 0x800) {
        break;
      }
      bmp[code >> 6] |= std::uint64_t{1} << (code & 63);
      at += 3;
    }
    if (at != run) continue;
    const std::string_view rest(reinterpret_cast<const char*>(at),
                                static_cast<std::size_t>(end - at));
    if (const auto length = utf8_sequence_length(rest)) {
      add(decode(rest.substr(0, length)));
      at += length;
      continue;
    }
    line_ = line;
    if (!cut_by_the_end(rest)) return not_utf8(rest);
    carry_.assign(rest);
    return;
  }
  line_ = line;
}

std::vector<char_code> own_text_scanner::finish() const {
  if (broken_) throw_not_utf8();
  // Cut inside a character: UTF-8 still, only not whole; no bytes follow
  // for a hint.
  if (!carry_.empty()) {
    throw file_error(file_, "line " + std::to_string(line_) + ": is not UTF-8" +
                                std::string(text_encoding_hint(start_, {})));
  }
  std::vector<char_code> out;
  const auto collect = [&](const std::vector<std::uint64_t>& bits, char_code first) {
    for (std::size_t w = 0; w < bits.size(); ++w) {
      for (auto word = bits[w]; word != 0; word &= word - 1) {
        const auto code = static_cast<char_code>(first + w * 64 +
                                                 static_cast<std::size_t>(std::countr_zero(word)));
        if (!is_uncounted(code)) out.push_back(code);
      }
    }
  };
  collect(bmp_, 0);
  collect(beyond_, bmp_end);
  if (out.empty()) throw file_error(file_, "holds no character to count");
  return out;
}

own_chars read_own_chars(const std::filesystem::path& path) {
  if (path == "-") {
    const std::filesystem::path named("standard input");
    own_text_scanner scanner(named);
#ifdef _WIN32
    _setmode(_fileno(stdin), _O_BINARY);
#endif
    read_all(stdin, named, scanner);
    return {path_text(named), scanner.finish()};
  }
  const auto file = open_input(path);
  // A sparse file of any size is refused before a byte is read.
  if (file_size(file.get(), path) > own_text_limit) throw too_large(path);
  own_text_scanner scanner(path);
  read_all(file.get(), path, scanner);
  return {path_text(path.filename()), scanner.finish()};
}

own_chars own_chars_of_text(std::string_view text) {
  std::vector<char_code> codes;
  std::size_t length = 0;  // Characters, a code point written as U+ one of them.
  bool plain = true;       // No control character or line end.
  for (std::size_t i = 0; i < text.size();) {
    if ((text[i] == 'U' || text[i] == 'u') && i + 1 < text.size() && text[i + 1] == '+') {
      std::size_t digits = 0;
      char_code code = 0;
      while (digits < 6 && i + 2 + digits < text.size() && hex_value(text[i + 2 + digits]) >= 0) {
        code = code * 16 + static_cast<char_code>(hex_value(text[i + 2 + digits]));
        ++digits;
      }
      // Most likely a typing mistake: counted as U, + and digits, the
      // characters would say nothing of the one meant.
      if (digits < 4) {
        throw std::invalid_argument(std::string(text.substr(i, digits + 2)) +
                                    " is no code point: write one as U+ and four to six hex "
                                    "digits (U+4E2D, U+20BB7)");
      }
      if (code >= code_end || (code >= 0xD800 && code <= 0xDFFF)) {
        throw std::invalid_argument(std::string(text.substr(i, digits + 2)) +
                                    " is no Unicode code point");
      }
      codes.push_back(code);
      i += digits + 2;
      ++length;
      continue;
    }
    const auto bytes = utf8_sequence_length(text.substr(i));
    if (bytes == 0) throw std::invalid_argument("the text is not UTF-8");
    const auto code = decode(text.substr(i, bytes));
    plain = plain &&
            !(code < 0x20 || (code >= 0x7F && code <= 0x9F) || code == 0x2028 || code == 0x2029);
    codes.push_back(code);
    i += bytes;
    ++length;
  }
  // A passage as the row's label would fill a line, its line ends escaped:
  // it is named by its length instead.
  auto name = plain && length <= own_label_limit
                  ? std::string(text)
                  : "text of " + std::to_string(length) + " characters";
  std::erase_if(codes, is_uncounted);
  std::sort(codes.begin(), codes.end());
  codes.erase(std::unique(codes.begin(), codes.end()), codes.end());
  if (codes.empty()) throw std::invalid_argument("the text holds no character to count");
  return {std::move(name), std::move(codes)};
}

void own_marks::add(code_run run) {
  const auto& codes = own_->codes;
  // A run below the last starts another subtable: the walk starts again.
  if (run.first < last_first_) next_ = 0;
  last_first_ = run.first;
  while (next_ < codes.size() && codes[next_] < run.first) ++next_;
  for (auto at = next_; at < codes.size() && codes[at] <= run.last; ++at) mapped_[at] = true;
}

std::size_t own_marks::count() const {
  return static_cast<std::size_t>(std::count(mapped_.begin(), mapped_.end(), true));
}

std::vector<char_code> own_marks::missing() const {
  std::vector<char_code> out;
  for (std::size_t i = 0; i < mapped_.size(); ++i) {
    if (!mapped_[i]) out.push_back(own_->codes[i]);
  }
  return out;
}

}  // namespace korvasto
