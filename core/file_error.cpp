#include "core/file_error.h"

namespace korvasto {

std::string path_text(const std::filesystem::path& path) {
  const auto text = path.u8string();
  return {text.begin(), text.end()};
}

std::filesystem::path path_from_text(std::string_view text) {
  return std::u8string(text.begin(), text.end());
}

file_error::file_error(const std::filesystem::path& file, const std::string& reason)
    : std::runtime_error(path_text(file) + ": " + reason),
      file_(path_text(file)),
      reason_(reason) {}

file_error::file_error(const std::filesystem::path& file, long face, const std::string& reason)
    : std::runtime_error(path_text(file) + ", face " + std::to_string(face) + ": " + reason),
      file_(path_text(file)),
      reason_(reason) {}

}  // namespace korvasto
