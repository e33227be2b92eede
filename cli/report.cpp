#include "report.h"

#include "json_text.h"
#include "list_file.h"
#include "utf8.h"

namespace korvasto::cli {
namespace {

bool is_wide(std::uint32_t code) {
  return (code >= 0x1100 && code <= 0x115F) || (code >= 0x2E80 && code <= 0xA4CF) ||
         (code >= 0xAC00 && code <= 0xD7A3) || (code >= 0xF900 && code <= 0xFAFF) ||
         (code >= 0xFE30 && code <= 0xFE4F) || (code >= 0xFF00 && code <= 0xFF60) ||
         (code >= 0xFFE0 && code <= 0xFFE6) || (code >= 0x20000 && code <= 0x3FFFD);
}

constexpr std::size_t name_column = 42;

template <std::size_t N>
void add_rows(std::string& out, const ordered_table<std::string_view, N>& names,
              const count_table<N>& counts, const ordered_table<std::size_t, N>& sizes) {
  for (std::size_t i = 0; i < N; ++i) {
    const auto name = names[i].second;
    out += name;
    out.append(name_column - std::min(name_column - 1, display_width(name)), ' ');
    const auto count = std::to_string(counts[i].second);
    out.append(count.size() < 6 ? 6 - count.size() : 0, ' ');
    out += count + " / " + std::to_string(sizes[i].second) + "\n";
  }
}

template <std::size_t N>
void add_json_array(std::string& out, const count_table<N>& counts,
                    const ordered_table<std::size_t, N>& sizes) {
  out += "[";
  for (std::size_t i = 0; i < N; ++i) {
    if (i > 0) out += ", ";
    out += "{\"key\": " + json_string(counts[i].first) +
           ", \"count\": " + std::to_string(counts[i].second) +
           ", \"size\": " + std::to_string(sizes[i].second) + "}";
  }
  out += "]";
}

}  // namespace

std::size_t display_width(std::string_view text) {
  std::size_t width = 0;
  while (!text.empty()) {
    const auto length = std::max<std::size_t>(1, utf8_sequence_length(text));
    const auto code = single_code_point(text.substr(0, length));
    width += code && is_wide(*code) ? 2 : 1;
    text.remove_prefix(std::min(length, text.size()));
  }
  return width;
}

std::string text_report(const coverage& counts) {
  std::string out;
  add_rows(out, cjk_list, counts.cjk_char_count, cjk_count);
  add_rows(out, unicode_list, counts.unicode_char_count, unicode_count);
  return out;
}

std::string json_report(std::string_view font, const coverage& counts) {
  std::string out = "{\"font\": " + json_string(font) + ", \"sets\": ";
  add_json_array(out, counts.cjk_char_count, cjk_count);
  out += ", \"blocks\": ";
  add_json_array(out, counts.unicode_char_count, unicode_count);
  return out + "}\n";
}

}  // namespace korvasto::cli
