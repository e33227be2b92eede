#include "core/sfnt/file_bytes.h"

#include <sys/stat.h>
#include <sys/types.h>

#include <algorithm>
#include <cerrno>

#include "core/file_error.h"

#ifdef _WIN32
#include <io.h>
#define NOMINMAX
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace korvasto {
namespace {

[[noreturn]] void changed(const std::filesystem::path& path) {
  throw file_error(path, "changed while it was read: another program shortened or rewrote it");
}

}  // namespace

file_bytes::file_bytes(const std::filesystem::path& path) : path_(path), file_(open_input(path)) {
  const auto at_start = now();
  size_ = at_start.size;
  modified_ = at_start.modified;
}

file_bytes::file_bytes(const file_bytes& other, input_file file)
    : path_(other.path_), file_(std::move(file)), size_(other.size_), modified_(other.modified_) {}

file_bytes file_bytes::duplicate() const {
  return file_bytes(*this, duplicate_input(file_.get(), path_));
}

file_bytes::state file_bytes::now() const {
#ifdef _WIN32
  struct _stat64 status {};
  if (_fstat64(_fileno(file_.get()), &status) != 0) {
    throw file_error(path_, "cannot read: " + last_error_text());
  }
  return {static_cast<std::uint64_t>(status.st_size), static_cast<std::int64_t>(status.st_mtime)};
#else
  struct stat status {};
  if (::fstat(::fileno(file_.get()), &status) != 0) {
    throw file_error(path_, "cannot read: " + last_error_text());
  }
  return {static_cast<std::uint64_t>(status.st_size),
          static_cast<std::int64_t>(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec};
#endif
}

std::vector<std::uint8_t> file_bytes::read(std::uint64_t offset, std::size_t count) const {
  if (count > window_size) return read_file(offset, count);
  const auto within = [&] {
    return offset >= window_at_ && offset + count <= window_at_ + window_.size();
  };
  if (!within()) {
    // The block the bytes lie in, or, where they cross its end, a block
    // from them on.
    window_at_ = offset - offset % window_size;
    if (offset + count > window_at_ + window_size) window_at_ = offset;
    window_ = read_file(window_at_, static_cast<std::size_t>(std::min<std::uint64_t>(
                                        size_ - std::min(size_, window_at_), window_size)));
    if (!within()) changed(path_);
  }
  const auto from = window_.begin() + static_cast<std::ptrdiff_t>(offset - window_at_);
  return {from, from + static_cast<std::ptrdiff_t>(count)};
}

std::vector<std::uint8_t> file_bytes::read_file(std::uint64_t offset, std::size_t count) const {
  std::vector<std::uint8_t> out(count);
  std::size_t done = 0;
  while (done < count) {
#ifdef _WIN32
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file_.get())));
    OVERLAPPED where{};
    const auto at = offset + done;
    where.Offset = static_cast<DWORD>(at);
    where.OffsetHigh = static_cast<DWORD>(at >> 32);
    const auto want = static_cast<DWORD>(std::min<std::size_t>(count - done, 1u << 30));
    DWORD got = 0;
    if (!ReadFile(handle, out.data() + done, want, &got, &where)) {
      if (GetLastError() == ERROR_HANDLE_EOF) changed(path_);
      throw file_error(path_, "cannot read: error " + std::to_string(GetLastError()));
    }
#else
    const auto got = ::pread(::fileno(file_.get()), out.data() + done, count - done,
                             static_cast<off_t>(offset + done));
    if (got < 0) {
      if (errno == EINTR) continue;
      throw file_error(path_, "cannot read: " + last_error_text());
    }
#endif
    if (got == 0) changed(path_);
    done += static_cast<std::size_t>(got);
  }
  unchecked_ = true;
  return out;
}

void file_bytes::check_unchanged() const {
  const auto state = now();
  if (state.size != size_ || state.modified != modified_) changed(path_);
  unchecked_ = false;
}

void file_bytes::check_reads() const {
  if (unchecked_) check_unchanged();
}

}  // namespace korvasto
