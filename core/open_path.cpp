#include "core/open_path.h"

#ifndef _WIN32

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <string>

namespace korvasto {
namespace {

// Looking up names in a folder needs no right to read it, only to search it,
// as for the system's own resolution of a path.
#ifdef O_PATH
constexpr int lookup_flags = O_PATH | O_DIRECTORY | O_CLOEXEC;
#else
constexpr int lookup_flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
#endif

}  // namespace

int open_path(const std::filesystem::path& path, int flags) {
  const std::string& text = path.native();
  constexpr std::size_t longest = PATH_MAX - 1;
  if (text.size() <= longest) return ::open(text.c_str(), flags, 0666);
  int folder = AT_FDCWD;
  std::size_t start = 0;
  while (text.size() - start > longest) {
    // The part ends at the last separator that keeps it short enough; a
    // leading "/" stays in the first part, so an absolute path starts at the
    // root. No name is that long, so there is always such a separator.
    const std::size_t end = text.rfind('/', start + longest - 1);
    if (end == std::string::npos || end <= start) {
      if (folder != AT_FDCWD) ::close(folder);
      errno = ENAMETOOLONG;
      return -1;
    }
    const std::string part = text.substr(start, end - start);
    const int next = ::openat(folder, part.c_str(), lookup_flags);
    const int error = errno;
    if (folder != AT_FDCWD) ::close(folder);
    if (next < 0) {
      errno = error;
      return -1;
    }
    folder = next;
    // The next part must not start with "/", which would make it absolute.
    start = text.find_first_not_of('/', end);
    if (start == std::string::npos) start = text.size();
  }
  // A path ending in "/" names the folder the last part ends in.
  const char* last = start < text.size() ? text.c_str() + start : ".";
  const int descriptor = ::openat(folder, last, flags, 0666);
  const int error = errno;
  ::close(folder);
  errno = error;
  return descriptor;
}

}  // namespace korvasto

#endif
