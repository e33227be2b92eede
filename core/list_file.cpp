#include "core/list_file.h"

#include <cstdio>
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

}  // namespace

void read_list_chunks(const std::filesystem::path& file,
                      const std::function<std::optional<std::string>(std::string_view)>& feed) {
  const auto input = open_input(file);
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
