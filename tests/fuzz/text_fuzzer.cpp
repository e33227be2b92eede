// Fuzzes the reader of --chars texts: the bytes after a one-byte header go
// through an own_text_scanner in pieces that the header picks, and what comes
// out is compared with a plain model: the distinct code points of strict
// UTF-8 that count, or the line of the first character that breaks it.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/file_error.h"
#include "core/own_chars.h"
#include "tests/fuzz/fuzz_check.h"

namespace {

struct model {
  std::set<korvasto::char_code> codes;
  std::optional<std::size_t> error_line;
  // What the message adds on the text's encoding: from the bytes after the
  // break, or none when the text ends inside a character.
  std::string hint;
};

model model_of(std::string_view text) {
  model m;
  std::size_t line = 1;
  for (std::size_t at = 0; at < text.size();) {
    const auto lead = static_cast<unsigned char>(text[at]);
    std::size_t length = 1;
    unsigned char low = 0x80, high = 0xBF;
    korvasto::char_code code = lead;
    if (lead < 0x80) {
    } else if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2;
      code = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
      code = lead & 0x0F;
      low = lead == 0xE0 ? 0xA0 : 0x80;
      high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      code = lead & 0x07;
      low = lead == 0xF0 ? 0x90 : 0x80;
      high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
      m.error_line = line;
      m.hint = korvasto::text_encoding_hint(text.substr(0, 4), text.substr(at));
      return m;
    }
    for (std::size_t i = 1; i < length; ++i) {
      const auto byte = at + i < text.size() ? static_cast<unsigned char>(text[at + i]) : 0;
      if (at + i >= text.size() || byte < (i == 1 ? low : 0x80) || byte > (i == 1 ? high : 0xBF)) {
        m.error_line = line;
        m.hint = korvasto::text_encoding_hint(text.substr(0, 4),
                                              at + i >= text.size() ? "" : text.substr(at));
        return m;
      }
      code = code << 6 | (byte & 0x3F);
    }
    if (lead == '\n') ++line;
    if (!korvasto::is_uncounted(code)) m.codes.insert(code);
    at += length;
  }
  return m;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  std::uint32_t random = 0x9E3779B9u ^ data[0];
  const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  const auto m = model_of(text);
  korvasto::own_text_scanner scanner("text.txt");
  std::optional<std::string> error;
  std::vector<korvasto::char_code> codes;
  try {
    for (std::size_t at = 0; at < text.size();) {
      random ^= random << 13;
      random ^= random >> 17;
      random ^= random << 5;
      const std::size_t piece = std::min<std::size_t>(random % 9, text.size() - at);
      scanner.feed(text.substr(at, piece));
      at += piece;
    }
    codes = scanner.finish();
  } catch (const korvasto::file_error& e) {
    error = e.what();
  }
  if (m.error_line) {
    FUZZ_CHECK(error ==
               "text.txt: line " + std::to_string(*m.error_line) + ": is not UTF-8" + m.hint);
  } else if (m.codes.empty()) {
    FUZZ_CHECK(error == std::string("text.txt: holds no character to count"));
  } else {
    FUZZ_CHECK(!error);
    FUZZ_CHECK(codes == std::vector<korvasto::char_code>(m.codes.begin(), m.codes.end()));
  }
  return 0;
}
