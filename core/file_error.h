// The one kind of error the core raises: something about a named file (a font
// or a character list) went wrong. what() reads "<file>: <reason>", or
// "<file>, face N: <reason>" about a member of a collection.
#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

namespace korvasto {

// A path as UTF-8 text, whatever the platform's native encoding.
std::string path_text(const std::filesystem::path& path);

// The path that UTF-8 `text` names; on Windows not read in the ANSI code page.
std::filesystem::path path_from_text(std::string_view text);

class file_error : public std::runtime_error {
 public:
  file_error(const std::filesystem::path& file, const std::string& reason);
  // About one face of a collection: what() reads "<file>, face N: <reason>".
  file_error(const std::filesystem::path& file, long face, const std::string& reason);

  const std::string& file() const { return file_; }
  const std::string& reason() const { return reason_; }

 private:
  std::string file_;
  std::string reason_;
};

}  // namespace korvasto
