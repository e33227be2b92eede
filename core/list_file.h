// Reading character-list files: strict UTF-8 text split into lines at LF, CRLF
// or a lone CR. Streams, so a huge list costs no more memory than its longest
// entry that the caller keeps.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

namespace korvasto {

// Receives one entry. When the entry is longer than the scanner's limit,
// `entry` holds only its first bytes and `whole` is false.
using entry_sink = std::function<void(std::string_view entry, bool whole)>;

// Splits bytes handed over in any chunking into entries and checks that they
// are UTF-8. A failure is reported by `finish` or `feed` returning an error
// text; the scanner is then spent.
class list_scanner {
 public:
  list_scanner(std::size_t entry_limit, entry_sink sink)
      : limit_(entry_limit), sink_(std::move(sink)) {}

  // Takes the next bytes. Returns the reason when they are not UTF-8.
  std::optional<std::string> feed(std::string_view bytes);
  // Ends the input (a last line without terminator is still an entry).
  std::optional<std::string> finish();

 private:
  std::optional<std::string> invalid() const;
  void end_entry();

  std::size_t limit_;
  entry_sink sink_;
  std::string entry_;
  bool entry_cut_ = false;
  bool entry_open_ = false;
  bool after_cr_ = false;
  int continuation_left_ = 0;
  unsigned char low_ = 0x80, high_ = 0xBF;
  std::uint64_t offset_ = 0;
  std::uint64_t line_ = 1;
};

// Feeds the whole file at `file` through a scanner. Throws file_error naming
// the file when it cannot be read or is not UTF-8.
void scan_list_file(const std::filesystem::path& file, std::size_t entry_limit,
                    const entry_sink& sink);

}  // namespace korvasto
