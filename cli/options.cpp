#include "options.h"

namespace korvasto::cli {

std::string usage_text() {
  return "usage: korvasto-cli [--lists DIR] [--json] FONT\n"
         "  --lists DIR  read the nine *-han.txt character lists from DIR\n"
         "               (default: the working directory)\n"
         "  --json       print one JSON object instead of a table\n"
         "  --help       show this help\n";
}

options parse_options(std::span<const std::string> args) {
  options result;
  bool only_files = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (only_files || arg.empty() || arg[0] != '-' || arg == "-") {
      result.fonts.emplace_back(arg);
    } else if (arg == "--") {
      only_files = true;
    } else if (arg == "--help" || arg == "-h") {
      result.help = true;
    } else if (arg == "--json") {
      result.form = output_form::json;
    } else if (arg == "--lists") {
      if (++i == args.size()) throw usage_error("--lists needs a directory");
      result.lists = args[i];
    } else {
      throw usage_error("unknown option " + arg);
    }
  }
  if (!result.help && result.fonts.size() != 1) throw usage_error("give exactly one font file");
  return result;
}

}  // namespace korvasto::cli
