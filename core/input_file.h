// Opening a file for reading by its path, including paths outside the ANSI
// code page on Windows.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>

namespace korvasto {

struct file_closer {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using input_file = std::unique_ptr<std::FILE, file_closer>;

// Opens `path` for binary reading. Throws file_error naming the path when it
// cannot be opened or is not a regular file (a directory, a FIFO, a device),
// without waiting on it.
input_file open_input(const std::filesystem::path& path);

// The file `file` (opened as `path`) again, through a descriptor of its own:
// the same open file, even when the path names another one by now. Throws
// file_error naming `path` when the system has no descriptor to spare.
input_file duplicate_input(std::FILE* file, const std::filesystem::path& path);

// The size of an open file in bytes. Throws file_error naming `path`.
std::uint64_t file_size(std::FILE* file, const std::filesystem::path& path);

// The reason of the last failed C library call, as text.
std::string last_error_text();

}  // namespace korvasto
