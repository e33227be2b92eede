#include "forms/terminal_text.h"

#include <algorithm>
#include <cstdio>

#include "core/utf8.h"

namespace korvasto::forms {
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

// Characters that draw nothing but reorder or hide text around them: with
// U+202E RIGHT-TO-LEFT OVERRIDE a crafted name makes a heading read reversed.
// Line and paragraph separators end a line on some terminals.
bool is_format_control(std::uint32_t code) {
  return code == 0x061C || code == 0x180E || (code >= 0x200B && code <= 0x200F) ||
         (code >= 0x2028 && code <= 0x202E) || (code >= 0x2060 && code <= 0x206F) ||
         code == 0xFEFF || (code >= 0xFFF9 && code <= 0xFFFB);
}

void add_code_escape(std::string& out, std::uint32_t code) {
  char escaped[16];
  std::snprintf(escaped, sizeof escaped, "\\u%04X", static_cast<unsigned>(code));
  out += escaped;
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
    const auto code = length == 3 ? single_code_point(character) : std::nullopt;
    if (length == 0 || byte < 0x20 || byte == 0x7F || c1) {
      add_escaped(out, character);
    } else if (code && is_format_control(*code)) {
      add_code_escape(out, *code);
    } else {
      out.append(character);
    }
    text.remove_prefix(character.size());
  }
  return out;
}

}  // namespace korvasto::forms
