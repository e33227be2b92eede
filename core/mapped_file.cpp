#include "core/mapped_file.h"

#include <limits>
#include <utility>

#include "core/file_error.h"

#ifdef _WIN32
#include <io.h>
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <sys/mman.h>
#endif

namespace korvasto {

mapped_file::mapped_file(const input_file& file, std::uint64_t size,
                         const std::filesystem::path& path) {
  if (size > std::numeric_limits<std::size_t>::max()) {
    throw file_error(path, "the file is too large to be a font");
  }
  if (size == 0) return;  // Nothing to map; no system maps zero bytes.
#ifdef _WIN32
  const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file.get())));
  const HANDLE mapping = CreateFileMappingW(handle, nullptr, PAGE_READONLY, 0, 0, nullptr);
  if (mapping == nullptr) {
    throw file_error(path, "cannot read: the file cannot be mapped into memory (error " +
                               std::to_string(GetLastError()) + ")");
  }
  void* view = MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, static_cast<SIZE_T>(size));
  const auto error = GetLastError();
  CloseHandle(mapping);  // The view keeps the mapping alive.
  if (view == nullptr) {
    throw file_error(path, "cannot read: the file cannot be mapped into memory (error " +
                               std::to_string(error) + ")");
  }
#else
  void* view = ::mmap(nullptr, static_cast<std::size_t>(size), PROT_READ, MAP_PRIVATE,
                      fileno(file.get()), 0);
  if (view == MAP_FAILED) {
    throw file_error(path,
                     "cannot read: the file cannot be mapped into memory: " + last_error_text());
  }
#endif
  data_ = static_cast<const std::uint8_t*>(view);
  size_ = static_cast<std::size_t>(size);
}

mapped_file::mapped_file(mapped_file&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)) {}

mapped_file& mapped_file::operator=(mapped_file&& other) noexcept {
  if (this != &other) {
    release();
    data_ = std::exchange(other.data_, nullptr);
    size_ = std::exchange(other.size_, 0);
  }
  return *this;
}

mapped_file::~mapped_file() { release(); }

void mapped_file::release() noexcept {
  if (data_ == nullptr) return;
#ifdef _WIN32
  UnmapViewOfFile(data_);
#else
  ::munmap(const_cast<std::uint8_t*>(data_), size_);
#endif
  data_ = nullptr;
  size_ = 0;
}

}  // namespace korvasto
