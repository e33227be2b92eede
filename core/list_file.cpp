#include "core/list_file.h"

#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include "core/file_error.h"
#include "core/input_file.h"

namespace korvasto {

std::string detail::invalid_utf8(std::uint64_t line, std::uint64_t offset) {
  return "not valid UTF-8 (line " + std::to_string(line) + ", byte offset " +
         std::to_string(offset) + ")";
}

void list_file_failed(const std::filesystem::path& file, const std::string& reason) {
  throw file_error(file, reason);
}

namespace {

// Every code point on a line of its own, CRLF ended, makes a list of under
// 7 MB. Reading stops well past that, so that a huge sparse file (a terabyte
// takes some forty minutes to read) or one that keeps growing is refused
// instead of waited on.
constexpr std::uint64_t list_size_limit = std::uint64_t{64} << 20;

// The line, counted as the scanner counts lines, on which the byte at
// `offset` of `file` lies. Read again only for an error, so the reading of a
// sound list pays nothing for it.
std::uint64_t line_at(const std::filesystem::path& file, std::uint64_t offset) {
  const auto input = open_input(file);
  std::uint64_t line = 1;
  bool after_cr = false;
  for (std::uint64_t at = 0; at < offset; ++at) {
    const int byte = std::fgetc(input.get());
    if (byte == EOF) break;
    if (byte == '\r' || (byte == '\n' && !after_cr)) ++line;
    after_cr = byte == '\r';
  }
  return line;
}

}  // namespace

void read_list_chunks(const std::filesystem::path& file,
                      const std::function<std::optional<std::string>(std::string_view)>& feed,
                      bool refuse_nul) {
  const auto input = open_input(file);
  // Refused before a byte is read; the count below still stops a file that
  // grows while it is read.
  if (file_size(input.get(), file) > list_size_limit) {
    throw file_error(file, "is larger than 64 MiB, too large to be a character list");
  }
  // Not zeroed: fread fills what is read.
  constexpr std::size_t buffer_size = 1 << 16;
  const auto buffer = std::make_unique_for_overwrite<char[]>(buffer_size);
  std::uint64_t total = 0;
  for (;;) {
    const auto got = std::fread(buffer.get(), 1, buffer_size, input.get());
    if (got == 0) {
      if (std::ferror(input.get())) throw file_error(file, "cannot read: " + last_error_text());
      return;
    }
    if (const void* nul = refuse_nul ? std::memchr(buffer.get(), 0, got) : nullptr) {
      const auto at =
          total + static_cast<std::uint64_t>(static_cast<const char*>(nul) - buffer.get());
      throw file_error(file, "holds a NUL byte on line " + std::to_string(line_at(file, at)) +
                                 ", so it is no character list (UTF-16 text?)");
    }
    total += got;
    if (total > list_size_limit) {
      throw file_error(file, "is larger than 64 MiB, too large to be a character list");
    }
    if (auto error = feed({buffer.get(), got})) throw file_error(file, *error);
  }
}

std::vector<std::string> load_sample_file(const std::filesystem::path& file) {
  std::vector<std::string> entries;
  scan_list_file(file, std::numeric_limits<std::size_t>::max(),
                 [&](std::string_view entry, bool) { entries.emplace_back(entry); });
  return entries;
}

}  // namespace korvasto
