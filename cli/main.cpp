// korvasto-cli: the coverage of fonts, counted with the same core as the
// windows, for batch work and for checking the core on real fonts.
#include <cstdio>
#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#define isatty _isatty
#define fileno _fileno
#else
#include <unistd.h>
#endif

#include "cli/list_folder.h"
#include "cli/options.h"
#include "cli/report.h"
#include "cli/terminal_text.h"
#include "core/file_error.h"
#include "core/get_char.h"
#include "core/missing_char.h"
#include "core/utf8.h"

namespace {

using namespace korvasto;

constexpr const char* version_text = "korvasto-cli " KORVASTO_VERSION "\n";

void emit(const std::string& text) { std::fwrite(text.data(), 1, text.size(), stdout); }

// One line "korvasto-cli: <message>" on stderr. The message may hold a file
// name or an argument, so it is made safe for the terminal first.
void print_error(const std::string& message) {
  std::fprintf(stderr, "korvasto-cli: %s\n", cli::terminal_text(message).c_str());
}

// One line of stderr that each file overwrites, for long runs in a terminal.
class progress_line {
 public:
  explicit progress_line(bool shown) : shown_(shown) {}
  ~progress_line() { clear(); }
  void show(std::size_t number, std::size_t total, const std::string& file) {
    if (!shown_) return;
    std::fprintf(stderr, "\r\x1b[K[%zu/%zu] %s", number, total, cli::terminal_text(file).c_str());
    std::fflush(stderr);
  }
  void clear() {
    if (shown_) std::fputs("\r\x1b[K", stderr);
  }

 private:
  bool shown_;
};

class usage_failure : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

void print_face(const cli::face_result& face, cli::output_form form, bool& printed) {
  switch (form) {
    case cli::output_form::text:
      emit((printed ? "\n" : "") + cli::text_report(face));
      break;
    case cli::output_form::json:
      emit(cli::json_report(face));
      break;
    case cli::output_form::csv:
      emit(cli::csv_row(face));
      break;
  }
  printed = true;
}

// Prints each face of one file as soon as it is counted, and opens the next
// only then: a collection of any size needs the memory of one member. A
// member that fails goes to `member_failed` and the next one is read, when
// `--keep-going` asks for it; otherwise the error ends the file.
void report_file(const std::filesystem::path& font, const cli::options& opts,
                 const character_lists& lists, const catalogue_entries& entries, bool& printed,
                 const std::function<void(const std::exception&)>& member_failed) {
  std::optional<font_char_list> face;
  long faces = 1;
  try {
    face = font_import_face(font, opts.index.value_or(0));
    if (!opts.index) faces = face->face_count();
  } catch (const file_error& e) {
    if (opts.index || opts.missing || !opts.keep_going) throw;
    // The other members of a collection may still be sound. Counting them
    // costs a second look at the file, so it waits for this case.
    try {
      faces = font_face_count(font);
    } catch (const file_error&) {
    }
    if (faces <= 1) throw;
    member_failed(e);
  }
  if (opts.missing) {
    if (faces != 1) {
      throw usage_failure("--missing works on one face, and " + path_text(font) + " holds " +
                          std::to_string(faces) + "; pick one with --index");
    }
    std::string out;
    for (const auto code : missing_char(*face, *opts.missing, lists)) {
      out += utf8_encode(code) + "\n";
    }
    emit(out);
    return;
  }
  for (long i = 0; i < faces; ++i) {
    const long index = opts.index.value_or(i);
    try {
      if (i > 0) {
        face.reset();
        face = font_import_face(font, index);
      }
      if (!face) continue;  // The first member failed, and has been reported.
      print_face({path_text(font), index, face->face_count(), face->face_name(),
                  count_char(*face, lists), entries},
                 opts.form, printed);
    } catch (const file_error& e) {
      if (!opts.keep_going) throw;
      member_failed(e);
    }
  }
}

int run(const cli::options& opts) {
  // Read once for the whole run.
  const auto lists = cli::load_lists(cli::find_list_folder(opts.lists));
  const auto entries = countable_entries(lists);
  if (opts.form == cli::output_form::csv && !opts.missing) emit(cli::csv_header());
  progress_line progress(opts.fonts.size() > 1 && isatty(fileno(stderr)));
  bool failed = false;
  bool printed = false;
  const auto report_failure = [&](const std::exception& e) {
    progress.clear();
    std::fflush(stdout);
    print_error(e.what());
    failed = true;
  };
  for (std::size_t i = 0; i < opts.fonts.size(); ++i) {
    const auto& font = opts.fonts[i];
    progress.show(i + 1, opts.fonts.size(), path_text(font));
    try {
      report_file(font, opts, lists, entries, printed, report_failure);
      std::fflush(stdout);
    } catch (const usage_failure&) {
      throw;
    } catch (const std::exception& e) {
      report_failure(e);
      if (!opts.keep_going) return 1;
    }
  }
  return failed || std::fflush(stdout) != 0 ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
#ifdef _WIN32
  // UTF-8 with LF, as on every platform.
  _setmode(_fileno(stdout), _O_BINARY);
#endif
  const std::vector<std::string> args(argv + 1, argv + argc);
  cli::options opts;
  try {
    opts = cli::parse_options(args);
  } catch (const cli::usage_error& e) {
    print_error(e.what());
    std::fputs(cli::usage_text().c_str(), stderr);
    return 2;
  }
  if (opts.help || opts.version) {
    emit(opts.help ? cli::help_text() + cli::list_folder_line(cli::find_list_folder(opts.lists))
                   : version_text);
    return 0;
  }
  try {
    return run(opts);
  } catch (const usage_failure& e) {
    std::fflush(stdout);
    print_error(e.what());
    return 2;
  } catch (const std::exception& e) {
    print_error(e.what());
    return 1;
  }
}
