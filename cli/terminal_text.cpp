#include "cli/terminal_text.h"

#include <algorithm>

#include "core/utf8.h"

namespace korvasto::cli {
namespace {

void add_escaped(std::string& out, std::string_view bytes) {
  constexpr char digits[] = "0123456789abcdef";
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    out += "\\x";
    out += digits[byte >> 4];
    out += digits[byte & 0xF];
  }
}

}  // namespace

std::string terminal_text(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  while (!text.empty()) {
    const auto byte = static_cast<unsigned char>(text[0]);
    const std::size_t length = utf8_sequence_length(text);
    // U+0080..U+009F are C2 80..C2 9F in UTF-8.
    const bool c1 = length == 2 && byte == 0xC2 && static_cast<unsigned char>(text[1]) < 0xA0;
    // A byte that starts no UTF-8 character stands alone.
    const auto character = text.substr(0, std::max<std::size_t>(length, 1));
    if (length == 0 || byte < 0x20 || byte == 0x7F || c1) {
      add_escaped(out, character);
    } else {
      out.append(character);
    }
    text.remove_prefix(character.size());
  }
  return out;
}

}  // namespace korvasto::cli
