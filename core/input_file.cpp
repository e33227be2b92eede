#include "core/input_file.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <system_error>

#include "core/file_error.h"

namespace korvasto {

std::string last_error_text() { return std::generic_category().message(errno); }

input_file open_input(const std::filesystem::path& path) {
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) throw file_error(path, "is a directory, not a file");
  errno = 0;
#ifdef _WIN32
  input_file file(_wfopen(path.c_str(), L"rb"));
#else
  input_file file(std::fopen(path.c_str(), "rb"));
#endif
  if (!file) throw file_error(path, "cannot open: " + last_error_text());
  return file;
}

bool seek_to(std::FILE* file, std::uint64_t offset) {
#ifdef _WIN32
  return _fseeki64(file, static_cast<__int64>(offset), SEEK_SET) == 0;
#else
  return fseeko(file, static_cast<off_t>(offset), SEEK_SET) == 0;
#endif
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
