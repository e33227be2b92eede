#include "core/list_file.h"

#include <vector>

#include "core/count_char.h"
#include "core/file_error.h"
#include "core/input_file.h"
#include "core/utf8.h"

namespace korvasto {

std::optional<std::string> list_scanner::invalid() const {
  return "not valid UTF-8 (line " + std::to_string(line_) + ", byte offset " +
         std::to_string(offset_) + ")";
}

void list_scanner::end_entry() {
  sink_(entry_, !entry_cut_);
  entry_.clear();
  entry_cut_ = false;
  entry_open_ = false;
  ++line_;
}

std::optional<std::string> list_scanner::feed(std::string_view bytes) {
  for (const char ch : bytes) {
    const auto byte = static_cast<unsigned char>(ch);
    if (continuation_left_ > 0) {
      if (byte < low_ || byte > high_) return invalid();
      --continuation_left_;
      low_ = 0x80;
      high_ = 0xBF;
    } else if (byte == '\n' || byte == '\r') {
      // CRLF is one terminator: the LF after a CR ends nothing.
      if (!(byte == '\n' && after_cr_)) end_entry();
      after_cr_ = byte == '\r';
      ++offset_;
      continue;
    } else if (byte >= 0x80) {
      const auto lead = utf8_lead_byte(byte);
      if (!lead) return invalid();
      continuation_left_ = lead->continuation;
      low_ = lead->low;
      high_ = lead->high;
    }
    after_cr_ = false;
    entry_open_ = true;
    if (entry_.size() < limit_) {
      entry_.push_back(ch);
    } else {
      entry_cut_ = true;
    }
    ++offset_;
  }
  return std::nullopt;
}

std::optional<std::string> list_scanner::finish() {
  if (continuation_left_ > 0) return invalid();
  if (entry_open_) end_entry();
  return std::nullopt;
}

void scan_list_file(const std::filesystem::path& file, std::size_t entry_limit,
                    const entry_sink& sink) {
  const auto input = open_input(file);
  list_scanner scanner(entry_limit, sink);
  std::vector<char> buffer(1 << 16);
  for (;;) {
    const auto got = std::fread(buffer.data(), 1, buffer.size(), input.get());
    if (got == 0) {
      if (std::ferror(input.get())) throw file_error(file, "cannot read: " + last_error_text());
      break;
    }
    if (auto error = scanner.feed({buffer.data(), got})) throw file_error(file, *error);
  }
  if (auto error = scanner.finish()) throw file_error(file, *error);
}

std::vector<std::string> load_sample_file(const std::filesystem::path& file) {
  std::vector<std::string> entries;
  scan_list_file(file, std::numeric_limits<std::size_t>::max(),
                 [&](std::string_view entry, bool) { entries.emplace_back(entry); });
  return entries;
}

}  // namespace korvasto
