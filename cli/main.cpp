// korvasto-cli: the coverage of fonts, counted with the same core as the
// windows, for batch work and for checking the core on real fonts.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "cli/font_sources.h"
#include "cli/html_report.h"
#include "cli/list_folder.h"
#include "cli/options.h"
#include "cli/ordered_jobs.h"
#include "cli/output.h"
#include "cli/report.h"
#include "cli/terminal_text.h"
#include "core/file_error.h"
#include "core/get_char.h"
#include "core/missing_char.h"
#include "core/utf8.h"

namespace {

using namespace korvasto;

constexpr const char* version_text = "korvasto-cli " KORVASTO_VERSION "\n";

// What one file would write, kept while it is counted on a thread of its
// own and written later in the order of the files: the faces' reports, the
// text of --missing and the members that failed, in the order they came, and
// how the file ended.
struct file_output {
  enum class kind { face, text, member_failed, failed, usage_failed, fatal };
  std::vector<std::pair<kind, std::string>> events;
};
// Set on a thread that counts a file for --jobs.
thread_local file_output* recording = nullptr;

void emit(const std::string& text) {
  if (recording) {
    recording->events.emplace_back(file_output::kind::text, text);
    return;
  }
  cli::write_out(text);
}

// One line "korvasto-cli: <message>" on stderr. The message may hold a file
// name or an argument, so it is made safe for the terminal first.
void print_error(const std::string& message) {
  cli::write_err("korvasto-cli: " + cli::terminal_text(message) + "\n");
}

class usage_failure : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

void print_report(const std::string& report, cli::output_form form, bool& printed) {
  emit((printed && form == cli::output_form::text ? "\n" : "") + report);
  printed = true;
}

void print_face(const cli::face_result& face, cli::output_form form, bool& printed) {
  if (recording) {
    // The blank line between text reports depends on the files before.
    recording->events.emplace_back(file_output::kind::face,
                                   form == cli::output_form::text   ? cli::text_report(face)
                                   : form == cli::output_form::json ? cli::json_report(face)
                                                                    : cli::csv_row(face));
    return;
  }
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

// The font being counted on this thread. It stays open once its file is done,
// until the next file starts, so that the run can end without closing the
// last one: see end_run.
thread_local std::optional<font_char_list> open_face;

// Ends the process once everything is written. The system frees a process's
// memory at once; freeing the lists and the last font piece by piece first
// would only cost time.
[[noreturn]] void end_run(cli::progress_line& progress, int status) {
  progress.clear();
  std::fflush(nullptr);
  std::_Exit(status);
}

// Prints each face of one file as soon as it is counted, and opens the next
// only then: a collection of any size needs the memory of one member, and
// its members share one open file and one FreeType library. A
// member that fails goes to `member_failed` and the next one is read, when
// `--keep-going` asks for it; otherwise the error ends the file. With
// `--html` the faces go to `page` instead, which is written at the end.
void report_file(const cli::font_source& source, const cli::options& opts,
                 const character_lists& lists, const catalogue_entries& entries, bool& printed,
                 const std::function<void(const std::exception&)>& member_failed,
                 std::vector<cli::html_face>& page) {
  const auto& font = source.path;
  if (source.unreadable) throw file_error(font, *source.unreadable);
  const auto one_face = source.face ? source.face : opts.index;
  auto& face = open_face;
  face.reset();
  const font_file file(font);
  long faces = 1;
  try {
    face = file.face(one_face.value_or(0));
    if (!one_face) faces = face->face_count();
  } catch (const file_error& e) {
    if (one_face || opts.missing || !opts.keep_going) throw;
    // The other members of a collection may still be sound. Counting them
    // costs a second look at the file, so it waits for this case.
    try {
      faces = file.face_count();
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
    const long index = one_face.value_or(i);
    try {
      if (i > 0) {
        face.reset();
        face = file.face(index);
      }
      if (!face) continue;  // The first member failed, and has been reported.
      cli::face_result result{path_text(font),          index,
                              face->face_count(),       face->face_name(),
                              count_char(*face, lists), entries};
      if (opts.html.empty()) {
        print_face(result, opts.form, printed);
      } else {
        page.push_back(cli::html_face_of(std::move(result), *face, lists));
      }
    } catch (const file_error& e) {
      if (!opts.keep_going) throw;
      member_failed(e);
    }
  }
}

// Counts one file on this thread for --jobs, keeping what it writes.
file_output record_file(const cli::font_source& font, const cli::options& opts,
                        const character_lists& lists, const catalogue_entries& entries) {
  file_output out;
  recording = &out;
  bool printed = false;
  std::vector<cli::html_face> no_page;  // --html counts one file at a time.
  try {
    report_file(
        font, opts, lists, entries, printed,
        [&](const std::exception& e) {
          out.events.emplace_back(file_output::kind::member_failed, e.what());
        },
        no_page);
  } catch (const usage_failure& e) {
    out.events.emplace_back(file_output::kind::usage_failed, e.what());
  } catch (const file_error& e) {
    out.events.emplace_back(file_output::kind::failed, e.what());
  } catch (const std::exception& e) {
    // No fault of this font: it ends the run, --keep-going or not.
    out.events.emplace_back(file_output::kind::fatal, e.what());
  }
  recording = nullptr;
  return out;
}

// Counts the files on `jobs` threads and writes what each would have
// written, in the order of the files: the same bytes as one at a time.
void run_jobs(const std::vector<cli::font_source>& fonts, const cli::options& opts, unsigned jobs,
              const character_lists& lists, const catalogue_entries& entries,
              cli::progress_line& progress, bool& printed,
              const std::function<void(const std::exception&)>& report_failure, int& status) {
  cli::run_ordered_jobs<file_output>(
      fonts.size(), jobs,
      [&](std::size_t i) { return record_file(fonts[i], opts, lists, entries); },
      [&](std::size_t i, file_output& out) {
        progress.show(i + 1, fonts.size(), cli::terminal_text(path_text(fonts[i].path)));
        for (const auto& [kind, text] : out.events) {
          switch (kind) {
            case file_output::kind::face:
              print_report(text, opts.form, printed);
              break;
            case file_output::kind::text:
              emit(text);
              break;
            case file_output::kind::member_failed:
              report_failure(std::runtime_error(text));
              break;
            case file_output::kind::usage_failed:
              throw usage_failure(text);
            case file_output::kind::fatal:
              throw std::runtime_error(text);
            case file_output::kind::failed:
              report_failure(std::runtime_error(text));
              if (!opts.keep_going) {
                status = 1;
                return false;
              }
              break;
          }
        }
        cli::flush_out();
        return true;
      });
}

int run(const cli::options& opts) {
  // Read once for the whole run.
  const auto lists = cli::load_lists(cli::find_list_folder(opts.lists));
  const auto entries = countable_entries(lists);
  const auto fonts = cli::font_sources(opts);
  if (opts.missing && fonts.size() != 1) {
    throw usage_failure("--missing works on one face, and " + std::to_string(fonts.size()) +
                        " fonts are given; name one file");
  }
  if (opts.form == cli::output_form::csv) emit(cli::csv_header());
  cli::progress_line progress(fonts.size() > 1);
  bool failed = false;
  bool printed = false;
  std::vector<cli::html_face> page;
  const auto report_failure = [&](const std::exception& e) {
    progress.clear();
    cli::flush_out();
    print_error(e.what());
    failed = true;
  };
  const unsigned jobs = opts.jobs.value_or(std::max(1u, std::thread::hardware_concurrency()));
  if (jobs > 1 && fonts.size() > 1 && opts.html.empty()) {
    int status = 0;
    run_jobs(fonts, opts, jobs, lists, entries, progress, printed, report_failure, status);
    cli::flush_out();
    end_run(progress, status != 0 || failed ? 1 : 0);
  }
  for (std::size_t i = 0; i < fonts.size(); ++i) {
    const auto& font = fonts[i];
    progress.show(i + 1, fonts.size(), cli::terminal_text(path_text(font.path)));
    try {
      report_file(font, opts, lists, entries, printed, report_failure, page);
      cli::flush_out();
    } catch (const usage_failure&) {
      throw;
    } catch (const cli::output_failure&) {
      throw;
    } catch (const file_error& e) {
      // A font that cannot be read. Anything else (memory running out, a
      // fault of the program) is no fault of this font, so it ends the run
      // whatever --keep-going says, through cli_main's message.
      report_failure(e);
      if (!opts.keep_going) end_run(progress, 1);
    }
  }
  cli::flush_out();
  // Only once every face is in, and not at all when none is.
  if (!opts.html.empty() && !page.empty()) cli::write_html_report(opts.html, page);
  end_run(progress, failed ? 1 : 0);
}

int cli_main(const std::vector<std::string>& args) {
  cli::prepare_output();
  try {
    cli::options opts;
    try {
      opts = cli::parse_options(args);
    } catch (const cli::usage_error& e) {
      print_error(e.what());
      cli::write_err(cli::usage_text());
      return 2;
    }
    if (opts.help || opts.version) {
      emit(opts.help ? cli::help_text() + cli::list_folder_line(cli::find_list_folder(opts.lists))
                     : version_text);
      cli::flush_out();
      return 0;
    }
    try {
      return run(opts);
    } catch (const usage_failure& e) {
      cli::flush_out();
      print_error(e.what());
      return 2;
    }
  } catch (const std::exception& e) {
    // A file that cannot be read, or output that cannot be written.
    print_error(e.what());
    return 1;
  }
}

}  // namespace

#ifdef _WIN32
// The arguments as UTF-16, so that any file name reaches the program whole;
// the narrow ones are in the ANSI code page.
int wmain(int argc, wchar_t** argv) {
  std::vector<std::string> args;
  try {
    for (int i = 1; i < argc; ++i) args.push_back(korvasto::path_text(argv[i]));
  } catch (const std::exception&) {
    korvasto::cli::prepare_output();
    korvasto::cli::write_err("korvasto-cli: an argument is not valid UTF-16\n");
    return 2;
  }
  return cli_main(args);
}
#else
int main(int argc, char** argv) { return cli_main({argv + 1, argv + argc}); }
#endif
