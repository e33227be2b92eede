// korvasto-cli: the coverage of one font, counted with the same core as the
// windows, for batch work and for checking the core on real fonts.
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "file_error.h"
#include "get_char.h"
#include "options.h"
#include "report.h"

namespace {

int run(const korvasto::cli::options& opts) {
  const auto& font = opts.fonts.front();
  const auto counts = korvasto::count_char(korvasto::font_import(font), opts.lists);
  const auto out = opts.form == korvasto::cli::output_form::json
                       ? korvasto::cli::json_report(korvasto::path_text(font), counts)
                       : korvasto::cli::text_report(counts);
  std::fwrite(out.data(), 1, out.size(), stdout);
  return std::fflush(stdout) == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  korvasto::cli::options opts;
  try {
    opts = korvasto::cli::parse_options(args);
  } catch (const korvasto::cli::usage_error& e) {
    std::fprintf(stderr, "korvasto-cli: %s\n%s", e.what(), korvasto::cli::usage_text().c_str());
    return 2;
  }
  if (opts.help) {
    std::fputs(korvasto::cli::usage_text().c_str(), stdout);
    return 0;
  }
  try {
    return run(opts);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "korvasto-cli: %s\n", e.what());
    return 1;
  }
}
