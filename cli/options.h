// The command line of korvasto-cli.
#pragma once

#include <filesystem>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace korvasto::cli {

enum class output_form { text, json, csv };

struct options {
  std::filesystem::path lists;  // Empty: the working directory.
  output_form form = output_form::text;
  std::optional<long> index;           // One member of each collection; nothing: every member.
  std::optional<std::string> missing;  // List what this set or block lacks.
  std::filesystem::path html;          // Write the HTML report here; empty: none.
  bool keep_going = false;
  // Files counted at a time; nothing: as many as the machine has cores.
  std::optional<unsigned> jobs;
  bool help = false;
  bool version = false;
  std::vector<std::filesystem::path> fonts;  // Files and folders, as given.
  std::vector<std::string> families;         // Installed faces of these families.
  bool installed = false;                    // Every installed face.
};

// A command line that makes no sense; what() says why.
class usage_error : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Reads the arguments after the program name. Throws usage_error.
options parse_options(std::span<const std::string> args);

// The usage text (the options), ending in a newline; shown with a usage error.
std::string usage_text();

// The usage text, then the keys for --missing and the exit status: --help.
std::string help_text();

// The set and block keys, comma-separated, in catalogue order.
std::string coverage_keys();

}  // namespace korvasto::cli
