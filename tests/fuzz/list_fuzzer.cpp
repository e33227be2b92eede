// Fuzzes the list loader's decoding and line splitting: the bytes after a
// two-byte header go through a list_scanner in chunks that the header picks,
// and what comes out is compared with a plain model of strict UTF-8 lines
// (one leading byte-order mark dropped).
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/list_file.h"
#include "core/utf8.h"
#include "tests/fuzz/fuzz_check.h"

namespace {

struct model {
  std::vector<std::string> lines;    // Split at LF, CRLF and CR, validity aside.
  std::optional<std::size_t> error;  // Offset of the first byte that breaks UTF-8.
  std::size_t lines_before_error = 0;
};

// Where the well-formed sequence starting at `at` breaks: the offset of the
// first byte that cannot belong to it (`text.size()` when the text ends
// inside it), or nothing, with `at` moved past it.
std::optional<std::size_t> check_sequence(std::string_view text, std::size_t& at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  std::size_t length = 1;
  unsigned char low = 0x80, high = 0xBF;
  if (lead < 0x80) {
  } else if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    low = lead == 0xE0 ? 0xA0 : 0x80;
    high = lead == 0xED ? 0x9F : 0xBF;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    low = lead == 0xF0 ? 0x90 : 0x80;
    high = lead == 0xF4 ? 0x8F : 0xBF;
  } else {
    return at;
  }
  for (std::size_t i = 1; i < length; ++i) {
    if (at + i >= text.size()) return text.size();
    const auto byte = static_cast<unsigned char>(text[at + i]);
    if (byte < (i == 1 ? low : 0x80) || byte > (i == 1 ? high : 0xBF)) return at + i;
  }
  at += length;
  return std::nullopt;
}

model model_of(std::string_view text) {
  model m;
  for (std::size_t at = 0; at < text.size() && !m.error;) m.error = check_sequence(text, at);
  std::string line;
  bool open = false;
  // One byte-order mark at the very start is dropped before the split; error
  // offsets still count it.
  const std::size_t start = text.starts_with("\xEF\xBB\xBF") ? 3 : 0;
  for (std::size_t i = start; i < text.size(); ++i) {
    const char ch = text[i];
    if (ch == '\r' || ch == '\n') {
      if (ch == '\n' && i > 0 && text[i - 1] == '\r') continue;
      if (m.error && i < *m.error) ++m.lines_before_error;
      m.lines.push_back(line);
      line.clear();
      open = false;
    } else {
      line.push_back(ch);
      open = true;
    }
  }
  if (open) m.lines.push_back(line);
  return m;
}

std::size_t lead_bytes(std::string_view text) {
  std::size_t leads = 0;
  for (const char ch : text) leads += (static_cast<unsigned char>(ch) & 0xC0) != 0x80;
  return leads;
}

struct entry {
  std::string text;
  bool whole;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  // Small limits cut entries, including inside a character; the largest
  // keeps every entry whole, as load_sample_file does.
  const std::size_t limit = data[0] < 10 ? data[0] : std::numeric_limits<std::size_t>::max();
  std::uint32_t random = 0x9E3779B9u ^ data[1];
  const std::string_view text(reinterpret_cast<const char*>(data) + 2, size - 2);

  std::vector<entry> entries;
  korvasto::list_scanner scanner(limit, [&](std::string_view e, bool whole) {
    entries.push_back({std::string(e), whole});
  });
  std::optional<std::string> error;
  for (std::size_t at = 0; at <= text.size() && !error;) {
    random ^= random << 13;
    random ^= random >> 17;
    random ^= random << 5;
    // Empty feeds are allowed and must change nothing.
    const std::size_t chunk = std::min<std::size_t>(random % 18, text.size() - at);
    error = scanner.feed(text.substr(at, chunk));
    at += chunk;
    if (at == text.size() && chunk == 0) break;
  }
  // A spent scanner is not asked to finish.
  if (!error) error = scanner.finish();

  const auto m = model_of(text);
  FUZZ_CHECK(error.has_value() == m.error.has_value());
  const std::size_t expected = m.error ? m.lines_before_error : m.lines.size();
  FUZZ_CHECK(entries.size() == expected);
  if (error) {
    FUZZ_CHECK(*error == "not valid UTF-8 (line " + std::to_string(m.lines_before_error + 1) +
                             ", byte offset " + std::to_string(*m.error) + ")");
  }
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const auto& line = m.lines[i];
    FUZZ_CHECK(entries[i].whole == (line.size() <= limit));
    FUZZ_CHECK(entries[i].text == line.substr(0, std::min(limit, line.size())));
    if (!entries[i].whole) continue;
    // A whole entry is valid UTF-8 here, which single_code_point requires.
    if (const auto code = korvasto::single_code_point(entries[i].text)) {
      FUZZ_CHECK(korvasto::utf8_encode(*code) == entries[i].text);
    } else {
      FUZZ_CHECK(lead_bytes(entries[i].text) != 1);
    }
  }
  return 0;
}
