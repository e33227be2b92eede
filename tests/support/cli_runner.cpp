#include "tests/support/cli_runner.h"

#ifndef _WIN32
#include <sys/wait.h>
#endif

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace korvasto::testing {
namespace {

// `arg` as one word for the POSIX shell.
std::string quoted(const std::string& arg) {
  std::string q = "'";
  for (const char c : arg) {
    if (c == '\'') {
      q.append("'\\''");
    } else {
      q.push_back(c);
    }
  }
  q.push_back('\'');
  return q;
}

}  // namespace

std::string read_text(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

cli_result run_cli(const std::filesystem::path& dir, const std::vector<std::string>& args) {
  std::string command = "cd " + quoted(dir.string()) + " && timeout 60 " + quoted(KORVASTO_CLI);
  for (const auto& arg : args) {
    command.push_back(' ');
    command.append(quoted(arg));
  }
  command += " >cli.out 2>cli.err";
  const int status = std::system(command.c_str());
#ifdef _WIN32
  const int exit_code = status;
#else
  const int exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
#endif
  return {exit_code, read_text(dir / "cli.out"), read_text(dir / "cli.err")};
}

}  // namespace korvasto::testing
