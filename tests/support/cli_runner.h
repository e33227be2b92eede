// Running korvasto-cli as a whole process from a test.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace korvasto::testing {

struct cli_result {
  int exit_code;  // 124 when the run was killed for taking too long
  std::string out;
  std::string err;
};

// Runs korvasto-cli with `args` (UTF-8) in `dir`, directly, with no shell
// between, killed after a minute so that a hang fails the test instead of
// stalling the suite. Leaves cli.out and cli.err in `dir`.
cli_result run_cli(const std::filesystem::path& dir, const std::vector<std::string>& args);

// The same with standard output sent to `out_file` (such as /dev/full), which
// is not read back: out is "".
cli_result run_cli(const std::filesystem::path& dir, const std::vector<std::string>& args,
                   const std::filesystem::path& out_file);

// The whole content of a file, or "" when it cannot be read.
std::string read_text(const std::filesystem::path& path);

// The lines of `text` (of an output), without their line ends.
std::vector<std::string> lines_of(const std::string& text);

}  // namespace korvasto::testing
