#include "core/input_file.h"

#include <sys/stat.h>
#include <sys/types.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <system_error>

#include "core/file_error.h"
#include "core/open_path.h"

#ifdef _WIN32
#include <io.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace korvasto {
namespace {

// A FIFO with no writer blocks its reader forever, and a device such as
// /dev/zero never ends; only a regular file has an end to read to.
[[noreturn]] void refuse(const std::filesystem::path& path, std::filesystem::file_type type) {
  using std::filesystem::file_type;
  switch (type) {
    case file_type::directory:
      throw file_error(path, "is a directory, not a regular file");
    case file_type::fifo:
      throw file_error(path, "is a FIFO, not a regular file");
    case file_type::character:
    case file_type::block:
      throw file_error(path, "is a device, not a regular file");
    default:
      throw file_error(path, "is not a regular file");
  }
}

std::filesystem::file_type type_of(unsigned mode) {
  using std::filesystem::file_type;
#ifdef _WIN32
  if ((mode & _S_IFMT) == _S_IFDIR) return file_type::directory;
  if ((mode & _S_IFMT) == _S_IFCHR) return file_type::character;
  if ((mode & _S_IFMT) == _S_IFIFO) return file_type::fifo;
  return (mode & _S_IFMT) == _S_IFREG ? file_type::regular : file_type::unknown;
#else
  if (S_ISDIR(mode)) return file_type::directory;
  if (S_ISFIFO(mode)) return file_type::fifo;
  if (S_ISCHR(mode)) return file_type::character;
  if (S_ISBLK(mode)) return file_type::block;
  return S_ISREG(mode) ? file_type::regular : file_type::unknown;
#endif
}

// Moves to `offset` from the start; false when the file cannot seek there.
bool seek_to(std::FILE* file, std::uint64_t offset) {
#ifdef _WIN32
  return _fseeki64(file, static_cast<__int64>(offset), SEEK_SET) == 0;
#else
  return fseeko(file, static_cast<off_t>(offset), SEEK_SET) == 0;
#endif
}

}  // namespace

std::string last_error_text() { return std::generic_category().message(errno); }

input_file open_input(const std::filesystem::path& path) {
  // Looked at first so that a device is not even opened; checked again on the
  // open file, since the path may have changed in between.
  std::error_code ec;
  const auto named = std::filesystem::status(path, ec).type();
  if (!ec && named != std::filesystem::file_type::regular) refuse(path, named);
  errno = 0;
#ifdef _WIN32
  input_file file(_wfopen(path.c_str(), L"rb"));
  if (!file) throw file_error(path, "cannot open: " + last_error_text());
  struct _stat64 status {};
  if (_fstat64(_fileno(file.get()), &status) != 0) {
    throw file_error(path, "cannot read: " + last_error_text());
  }
  if (const auto type = type_of(status.st_mode); type != std::filesystem::file_type::regular) {
    refuse(path, type);
  }
#else
  // Without O_NONBLOCK, opening a FIFO waits until something writes to it.
  // A path past the system's limit is opened through its folders; the look
  // before the open cannot take it, so only the open file is checked.
  const int descriptor = open_path(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (descriptor < 0) throw file_error(path, "cannot open: " + last_error_text());
  input_file file(::fdopen(descriptor, "rb"));
  if (!file) {
    const auto reason = last_error_text();
    ::close(descriptor);
    throw file_error(path, "cannot open: " + reason);
  }
  struct stat status {};
  if (::fstat(descriptor, &status) != 0)
    throw file_error(path, "cannot read: " + last_error_text());
  if (const auto type = type_of(status.st_mode); type != std::filesystem::file_type::regular) {
    refuse(path, type);
  }
  // Reads of a regular file do not block anyway; clearing the flag keeps it so.
  const int flags = ::fcntl(descriptor, F_GETFL);
  if (flags >= 0) ::fcntl(descriptor, F_SETFL, flags & ~O_NONBLOCK);
#endif
  return file;
}

input_file duplicate_input(std::FILE* file, const std::filesystem::path& path) {
#ifdef _WIN32
  const int descriptor = _dup(_fileno(file));
#else
  const int descriptor = ::fcntl(::fileno(file), F_DUPFD_CLOEXEC, 0);
#endif
  if (descriptor < 0) throw file_error(path, "cannot open: " + last_error_text());
#ifdef _WIN32
  input_file copy(_fdopen(descriptor, "rb"));
#else
  input_file copy(::fdopen(descriptor, "rb"));
#endif
  if (!copy) {
    const auto reason = last_error_text();
#ifdef _WIN32
    _close(descriptor);
#else
    ::close(descriptor);
#endif
    throw file_error(path, "cannot open: " + reason);
  }
  return copy;
}

std::uint64_t file_size(std::FILE* file, const std::filesystem::path& path) {
#ifdef _WIN32
  const bool ok = _fseeki64(file, 0, SEEK_END) == 0;
  const auto end = ok ? _ftelli64(file) : -1;
#else
  const bool ok = fseeko(file, 0, SEEK_END) == 0;
  const auto end = ok ? ftello(file) : -1;
#endif
  if (end < 0 || !seek_to(file, 0)) throw file_error(path, "cannot read: " + last_error_text());
  return static_cast<std::uint64_t>(end);
}

}  // namespace korvasto
