// Reading character-list files: strict UTF-8 text split into lines at LF, CRLF
// or a lone CR. Streams, so a huge list costs no more memory than its longest
// entry that the caller keeps.
//
// The scanner is a template over its sink so that the loader's handling of
// each entry is inlined into the scan: every program start reads some 148,000
// entries, and a call through std::function for each was a good part of it.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/utf8.h"

namespace korvasto {

// Receives one entry. When the entry is longer than the scanner's limit,
// `entry` holds only its first bytes and `whole` is false.
using entry_sink = std::function<void(std::string_view entry, bool whole)>;

namespace detail {

inline constexpr std::string_view byte_order_mark = "\xEF\xBB\xBF";

// What each byte starts, looked up once a byte; `continuation` is -1 for a
// byte that starts nothing.
inline constexpr auto lead_of = [] {
  std::array<utf8_lead, 256> leads{};
  for (std::size_t byte = 0; byte < leads.size(); ++byte) {
    leads[byte] = utf8_lead_byte(static_cast<unsigned char>(byte)).value_or(utf8_lead{-1, 0, 0});
  }
  return leads;
}();

std::string invalid_utf8(std::uint64_t line, std::uint64_t offset);

}  // namespace detail

// An entry that is one well-formed character, decoded while it was checked.
// A sink that can take one gets it so for the common lines of a list instead
// of the entry's bytes alone; every other entry still comes as bytes.
struct list_character {
  char32_t code;
  std::string_view bytes;
};

// Splits bytes handed over in any chunking into entries and checks that they
// are UTF-8. One U+FEFF at the very start of the input is dropped (editors
// write it as a byte-order mark; kept, it would spoil the first entry); any
// other U+FEFF is text. A failure is reported by `finish` or `feed` returning
// an error text; the scanner is then spent. `Sink` is called as
// sink(std::string_view entry, bool whole), as an entry_sink is, and, when
// it can be, as sink(list_character) for some entries of one character.
template <typename Sink>
class basic_list_scanner {
 public:
  basic_list_scanner(std::size_t entry_limit, Sink sink)
      : limit_(entry_limit), sink_(std::move(sink)) {}

  // Takes the next bytes. Returns the reason when they are not UTF-8.
  std::optional<std::string> feed(std::string_view bytes) {
    if (at_start_) {
      if (bytes.empty()) return std::nullopt;
      const bool skipped = skip_byte_order_mark(bytes);
      if (!skipped && bytes.empty()) return std::nullopt;  // a mark so far
      at_start_ = false;
      offset_ = mark_matched_;
      if (!skipped) {
        // Not a mark after all: the bytes held back are text.
        offset_ = 0;
        if (auto error = scan(detail::byte_order_mark.substr(0, mark_matched_))) return error;
      }
    }
    return scan(bytes);
  }

  // Ends the input (a last line without terminator is still an entry).
  std::optional<std::string> finish() {
    if (at_start_ && mark_matched_ > 0) {
      // The input ended inside what could have been a mark.
      at_start_ = false;
      if (auto error = scan(detail::byte_order_mark.substr(0, mark_matched_))) return error;
    }
    if (continuation_left_ > 0) return detail::invalid_utf8(line_, offset_);
    // An open entry is held: its bytes came in a feed before.
    if (held_) end_held_entry({});
    return std::nullopt;
  }

 private:
  bool skip_byte_order_mark(std::string_view& bytes) {
    while (!bytes.empty() && mark_matched_ < detail::byte_order_mark.size()) {
      if (bytes.front() != detail::byte_order_mark[mark_matched_]) return false;
      ++mark_matched_;
      bytes.remove_prefix(1);
    }
    return mark_matched_ == detail::byte_order_mark.size();
  }

  // Ends an entry begun in an earlier feed (or cut at the limit).
  void end_held_entry(std::string_view rest) {
    const auto room = limit_ - entry_.size();
    entry_.append(rest.substr(0, room));
    sink_(std::string_view(entry_), !entry_cut_ && rest.size() <= room);
    entry_.clear();
    entry_cut_ = false;
    held_ = false;
  }

  std::optional<std::string> scan(std::string_view bytes) {
    const char* const from = bytes.data();
    const char* const to = from + bytes.size();
    const char* p = from;
    const char* entry_start = from;
    // The state lives in locals while the bytes are scanned: the sink writes
    // memory that the compiler cannot tell apart from these members, and
    // would reload them after every entry.
    const auto limit = limit_;
    bool held = held_;
    bool after_cr = after_cr_;
    auto line = line_;
    int left = continuation_left_;
    unsigned char low = low_, high = high_;
    const auto byte_at = [](const char* at) { return static_cast<unsigned char>(*at); };
    const auto error_at = [&](const char* at) {
      return detail::invalid_utf8(line, offset_ + static_cast<std::uint64_t>(at - from));
    };
    while (p < to) {
      const auto byte = byte_at(p);
      // Nearly every line of a list is one character and an LF: a stretch
      // of such lines is checked and handed over a line at a time, not byte
      // by byte. Anything else takes the general way below.
      if (p == entry_start && !held && left == 0) {
        const char* q = p;
        // Most lists are Han characters of three bytes each: such lines
        // are checked and decoded a line at a time without the table.
        if constexpr (std::is_invocable_v<Sink&, list_character>) {
          // The line's four bytes are checked as one word: a lead byte
          // E0-EF, two continuation bytes and the LF; E0 and ED alone limit
          // their second byte further (no overlong form, no surrogate).
          while (to - q >= 5 && 3 <= limit) {
            const std::uint32_t line_bytes =
                std::uint32_t{byte_at(q)} | std::uint32_t{byte_at(q + 1)} << 8 |
                std::uint32_t{byte_at(q + 2)} << 16 | std::uint32_t{byte_at(q + 3)} << 24;
            if ((line_bytes & 0xFFC0C0F0u) != 0x0A8080E0u) break;
            const auto first = line_bytes & 0xFFu, second = (line_bytes >> 8) & 0xFFu;
            if ((first == 0xE0 && second < 0xA0) || (first == 0xED && second > 0x9F)) break;
            const auto code = static_cast<char32_t>((first & 0x0Fu) << 12 | (second & 0x3Fu) << 6 |
                                                    ((line_bytes >> 16) & 0x3Fu));
            sink_(list_character{code, std::string_view(q, 3)});
            ++line;
            q += 4;
          }
        }
        while (to - q >= 5) {
          const auto first = byte_at(q);
          const auto lead = detail::lead_of[first];
          const auto n = lead.continuation;
          if (n < 0 || q[n + 1] != '\n' || first == '\n' || first == '\r') break;
          if (n > 0 && (byte_at(q + 1) < lead.low || byte_at(q + 1) > lead.high)) break;
          if (n > 1 && (byte_at(q + 2) & 0xC0) != 0x80) break;
          if (n > 2 && (byte_at(q + 3) & 0xC0) != 0x80) break;
          const auto size = static_cast<std::size_t>(n) + 1;
          if constexpr (std::is_invocable_v<Sink&, list_character>) {
            if (size <= limit) {
              const std::string_view character(q, size);
              sink_(list_character{*single_code_point(character), character});
              ++line;
              q += size + 1;
              continue;
            }
          }
          sink_(std::string_view(q, std::min(size, limit)), size <= limit);
          ++line;
          q += size + 1;
        }
        if (q != p) {
          after_cr = false;
          p = entry_start = q;
          continue;
        }
      }
      if (left > 0) {
        // The rest of a character cut by the end of a feed.
        if (byte < low || byte > high) return error_at(p);
        --left;
        low = 0x80;
        high = 0xBF;
        ++p;
        continue;
      }
      if (byte == '\n' || byte == '\r') {
        // CRLF is one terminator: the LF after a CR ends nothing.
        const bool cr = byte == '\r';
        if (cr || !after_cr) {
          const auto size = static_cast<std::size_t>(p - entry_start);
          if (held) {
            end_held_entry({entry_start, size});
            held = false;
          } else {
            // The whole entry lies in this feed: handed over where it is.
            sink_(std::string_view(entry_start, std::min(size, limit)), size <= limit);
          }
          ++line;
        }
        after_cr = cr;
        entry_start = ++p;
        continue;
      }
      after_cr = false;
      if (byte < 0x80) {
        ++p;
        continue;
      }
      const auto lead = detail::lead_of[byte];
      if (lead.continuation < 0) return error_at(p);
      if (to - p <= lead.continuation) {
        // Cut by the end of this feed: the rest is checked as it comes.
        left = lead.continuation;
        low = lead.low;
        high = lead.high;
        ++p;
        continue;
      }
      if (byte_at(p + 1) < lead.low || byte_at(p + 1) > lead.high) return error_at(p + 1);
      if (lead.continuation > 1 && (byte_at(p + 2) & 0xC0) != 0x80) return error_at(p + 2);
      if (lead.continuation > 2 && (byte_at(p + 3) & 0xC0) != 0x80) return error_at(p + 3);
      p += lead.continuation + 1;
    }
    after_cr_ = after_cr;
    line_ = line;
    continuation_left_ = left;
    low_ = low;
    high_ = high;
    // The open entry goes on in the next feed.
    const auto size = static_cast<std::size_t>(p - entry_start);
    const auto room = limit - entry_.size();
    entry_.append(entry_start, std::min(size, room));
    if (size > room) entry_cut_ = true;
    held_ = held || size > 0;
    offset_ += bytes.size();
    return std::nullopt;
  }

  std::size_t limit_;
  Sink sink_;
  std::string entry_;  // The open entry's bytes from earlier feeds, up to the limit.
  bool entry_cut_ = false;
  bool held_ = false;  // An entry begun in an earlier feed is open.
  bool after_cr_ = false;
  int continuation_left_ = 0;
  unsigned char low_ = 0x80, high_ = 0xBF;
  std::uint64_t offset_ = 0;  // Of the first byte not yet scanned.
  std::uint64_t line_ = 1;
  std::size_t mark_matched_ = 0;  // Bytes of a leading byte-order mark held back.
  bool at_start_ = true;
};

using list_scanner = basic_list_scanner<entry_sink>;

// Hands the bytes of the file at `file` to `feed` in chunks, in order, and
// throws file_error naming the file when it cannot be read, or with the
// reason `feed` returns. With `refuse_nul`, a NUL byte is an error naming
// its line: no character list holds one, and a UTF-16 file without a
// byte-order mark passes as UTF-8 full of them.
void read_list_chunks(const std::filesystem::path& file,
                      const std::function<std::optional<std::string>(std::string_view)>& feed,
                      bool refuse_nul = false);

// Throws file_error naming `file` with `reason`.
[[noreturn]] void list_file_failed(const std::filesystem::path& file, const std::string& reason);

// Feeds the whole file at `file` through a scanner. Throws file_error naming
// the file when it cannot be read or is not UTF-8, or holds a NUL byte and
// `refuse_nul` is set.
template <typename Sink>
void scan_list_file(const std::filesystem::path& file, std::size_t entry_limit, Sink sink,
                    bool refuse_nul = false) {
  basic_list_scanner<Sink> scanner(entry_limit, std::move(sink));
  read_list_chunks(
      file, [&](std::string_view bytes) { return scanner.feed(bytes); }, refuse_nul);
  if (auto error = scanner.finish()) list_file_failed(file, *error);
}

// The entries of a character-list file, in file order: its lines, split at LF,
// CRLF or a lone CR only, with nothing else trimmed. One U+FEFF at the very
// start of the file is a byte-order mark and dropped; any other U+FEFF stays.
// The file must be strict UTF-8.
// Throws file_error naming the file when it cannot be read or is not UTF-8.
std::vector<std::string> load_sample_file(const std::filesystem::path& file);

}  // namespace korvasto
