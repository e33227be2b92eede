// The command line of korvasto-cli.
#pragma once

#include <filesystem>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace korvasto::cli {

enum class output_form { text, json };

struct options {
  std::filesystem::path lists;  // Empty: the working directory.
  output_form form = output_form::text;
  std::vector<std::filesystem::path> fonts;
  bool help = false;
};

// A command line that makes no sense; what() says why.
class usage_error : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Reads the arguments after the program name. Throws usage_error.
options parse_options(std::span<const std::string> args);

// The usage text, ending in a newline.
std::string usage_text();

}  // namespace korvasto::cli
