// A font file read at offsets, a part at a time: only the table directory and
// the tables wanted are read, never the whole file, and nothing is mapped, so
// a file that another program shortens meanwhile is a read that comes up
// short, not a fault.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include "core/input_file.h"

namespace korvasto {

class file_bytes {
 public:
  // Opens the file as open_input does, and notes its size and modification
  // time. Throws file_error naming it when it cannot be opened.
  explicit file_bytes(const std::filesystem::path& path);

  // The same open file through a descriptor of its own, for another thread
  // to read (reads are positioned, and the read window is its own); checked
  // against the size and time this one was opened with.
  file_bytes duplicate() const;

  const std::filesystem::path& path() const { return path_; }
  // The size when the file was opened.
  std::uint64_t size() const { return size_; }

  // The `count` bytes at `offset`, which the caller has checked to lie
  // within size(). Throws file_error when they cannot be read, or are not all
  // there any more ("changed while it was read").
  std::vector<std::uint8_t> read(std::uint64_t offset, std::size_t count) const;

  // Throws file_error ("changed while it was read") when the file's size or
  // modification time is no longer what it was when it was opened: what was
  // read of it may not be one font.
  void check_unchanged() const;
  // The same check, made only when something was read from the file since
  // the last: bytes read before it were checked then.
  void check_reads() const;

 private:
  struct state {
    std::uint64_t size = 0;
    std::int64_t modified = 0;
  };
  file_bytes(const file_bytes& other, input_file file);
  state now() const;
  std::vector<std::uint8_t> read_file(std::uint64_t offset, std::size_t count) const;

  // The last block read of the file, up to 16 KiB, from which smaller reads
  // are served: the header, the table directory and the small tables a
  // font keeps after it ('head', 'maxp', 'OS/2') come in one read, and the
  // members of a collection that share their tables read them once. In the
  // browser page every read is a slice the browser hands the worker;
  // BabelStoneHan.ttf takes 4 reads instead of 9 this way, and the page's
  // count of it 25 ms instead of 29 (the worker's own 19 ms instead of 26;
  // medians of three paired runs of tests/web/benchmark.py, 7 loads each).
  // A collection of 100,000 members sharing one font's tables takes 0.71
  // times as long with --jobs 1 (medians of 5 paired runs), none of its
  // members reading a table again, nor checking the file for a read.
  // Filled by a const read, under the lock of the sfnt_file that reads.
  static constexpr std::size_t window_size = 16384;
  mutable std::vector<std::uint8_t> window_;
  mutable std::uint64_t window_at_ = 0;
  // Whether anything was read from the file since the last check.
  mutable bool unchecked_ = false;

  std::filesystem::path path_;
  input_file file_;
  std::uint64_t size_ = 0;
  std::int64_t modified_ = 0;
};

}  // namespace korvasto
