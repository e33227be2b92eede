// A font file's bytes mapped into memory, read-only: FreeType then reads the
// tables it needs from memory, with no seek or read call for each, and the
// pages of tables it never asks for are never read from disk.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>

#include "core/input_file.h"

namespace korvasto {

class mapped_file {
 public:
  mapped_file() = default;
  // Maps the first `size` bytes of the open file `file` (which is `path`).
  // Throws file_error naming `path` when the system refuses.
  mapped_file(const input_file& file, std::uint64_t size, const std::filesystem::path& path);
  mapped_file(const mapped_file&) = delete;
  mapped_file& operator=(const mapped_file&) = delete;
  mapped_file(mapped_file&& other) noexcept;
  mapped_file& operator=(mapped_file&& other) noexcept;
  ~mapped_file();

  std::span<const std::uint8_t> bytes() const { return {data_, size_}; }

 private:
  void release() noexcept;

  const std::uint8_t* data_ = nullptr;
  std::size_t size_ = 0;
};

}  // namespace korvasto
