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
#include "cli/thread_memory.h"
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

// A file whose first face is open, or has failed with --keep-going: the face
// --index or the system's font list picks, or face 0, which tells how many
// faces there are.
struct opened_font {
  std::filesystem::path path;
  font_file file;
  std::optional<long> one_face;
  long faces = 1;
};

// Opens `source` and its first face into `face`. When that face fails with
// --keep-going, the other members of a collection may still be sound: the
// failure goes to `member_failed`, `face` stays empty, and the faces are
// counted another way.
opened_font open_first_face(const cli::font_source& source, const cli::options& opts,
                            std::optional<font_char_list>& face,
                            const std::function<void(const std::exception&)>& member_failed) {
  const auto& font = source.path;
  if (source.unreadable) throw file_error(font, *source.unreadable);
  face.reset();
  opened_font opened{font, font_file(font), source.face ? source.face : opts.index};
  try {
    face = opened.file.face(opened.one_face.value_or(0));
    if (!opened.one_face) opened.faces = face->face_count();
  } catch (const file_error& e) {
    if (opened.one_face || opts.missing || !opts.keep_going) throw;
    // Counting the members costs a second look at the file, so it waits for
    // this case.
    try {
      opened.faces = opened.file.face_count();
    } catch (const file_error&) {
    }
    if (opened.faces <= 1) throw;
    member_failed(e);
  }
  return opened;
}

// Prints face `i` of the opened file (0 to faces - 1), opening it into `face`
// first unless it is face 0, which open_first_face opened. A face that fails
// goes to `member_failed` with --keep-going; otherwise the error ends the
// file. With `--html` the face goes to `page` instead, which is written at
// the end.
void report_face(const opened_font& opened, long i, std::optional<font_char_list>& face,
                 const cli::options& opts, const character_lists& lists,
                 const catalogue_entries& entries, bool& printed,
                 const std::function<void(const std::exception&)>& member_failed,
                 std::vector<cli::html_face>& page) {
  const long index = opened.one_face.value_or(i);
  try {
    if (i > 0) {
      face.reset();
      face = opened.file.face(index);
    }
    if (!face) return;  // The first member failed, and has been reported.
    cli::face_result result{path_text(opened.path),   index,  face->face_count(), face->face_name(),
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

// Prints each face of one file as soon as it is counted, and opens the next
// only then: a collection of any size needs the memory of one member, and
// its members share one open file and one FreeType library.
void report_file(const cli::font_source& source, const cli::options& opts,
                 const character_lists& lists, const catalogue_entries& entries, bool& printed,
                 const std::function<void(const std::exception&)>& member_failed,
                 std::vector<cli::html_face>& page) {
  auto& face = open_face;
  const auto opened = open_first_face(source, opts, face, member_failed);
  if (opts.missing) {
    if (opened.faces != 1) {
      throw usage_failure("--missing works on one face, and " + path_text(source.path) + " holds " +
                          std::to_string(opened.faces) + "; pick one with --index");
    }
    std::string out;
    for (const auto code : missing_char(*face, *opts.missing, lists)) {
      out += utf8_encode(code) + "\n";
    }
    emit(out);
    return;
  }
  for (long i = 0; i < opened.faces; ++i) {
    report_face(opened, i, face, opts, lists, entries, printed, member_failed, page);
  }
}

// The file a thread of --jobs opened last, kept for its next faces: an open
// file serves one thread.
struct thread_file {
  bool started = false;
  std::size_t font = 0;
  std::optional<opened_font> opened;
};

// Counts one face on this thread for --jobs, keeping what it writes: face
// `i` of `fonts[font]`. Face 0 opens the file and tells `sized` how many
// faces it holds, so that the others can be counted on other threads
// meanwhile, each opening the file for itself into `mine`.
file_output record_face(const std::vector<cli::font_source>& fonts, std::size_t font, long i,
                        const cli::group_size_sink& sized, thread_file& mine,
                        const cli::options& opts, const character_lists& lists,
                        const catalogue_entries& entries) {
  file_output out;
  recording = &out;
  bool printed = false;
  std::vector<cli::html_face> no_page;  // --html counts one file at a time.
  const auto member_failed = [&](const std::exception& e) {
    out.events.emplace_back(file_output::kind::member_failed, e.what());
  };
  const auto& source = fonts[font];
  if (!mine.started) {
    cli::reserve_thread_memory();
    mine.started = true;
  }
  try {
    std::optional<font_char_list> face;
    if (i == 0) {
      mine.opened.reset();
      mine.opened = open_first_face(source, opts, face, member_failed);
      mine.font = font;
      sized(static_cast<std::size_t>(std::max(mine.opened->faces, 0L)));
      // A file may hold no face at all; then face 0 is not counted either.
      if (mine.opened->faces > 0) {
        report_face(*mine.opened, 0, face, opts, lists, entries, printed, member_failed, no_page);
      }
    } else {
      if (!mine.opened || mine.font != font) {
        mine.opened.reset();
        try {
          mine.opened = opened_font{source.path, font_file(source.path),
                                    source.face ? source.face : opts.index};
          mine.font = font;
        } catch (const file_error& e) {
          // Read for face 0, the file cannot be read again now.
          if (!opts.keep_going) throw;
          member_failed(e);
        }
      }
      if (mine.opened) {
        report_face(*mine.opened, i, face, opts, lists, entries, printed, member_failed, no_page);
      }
    }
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

// Counts the faces of the files on `jobs` threads and writes what each would
// have written, in the order of the files and of their faces: the same bytes
// as one at a time.
void run_jobs(const std::vector<cli::font_source>& fonts, const cli::options& opts, unsigned jobs,
              const character_lists& lists, const catalogue_entries& entries,
              cli::progress_line& progress, bool& printed,
              const std::function<void(const std::exception&)>& report_failure, int& status) {
  cli::keep_freed_memory();
  std::vector<thread_file> files(jobs);
  cli::run_ordered_groups<file_output>(
      fonts.size(), jobs,
      [&](unsigned thread, std::size_t file, std::size_t face, const cli::group_size_sink& sized) {
        return record_face(fonts, file, static_cast<long>(face), sized, files[thread], opts, lists,
                           entries);
      },
      [&](std::size_t file, std::size_t face, file_output& out) {
        if (face == 0) {
          progress.show(file + 1, fonts.size(), cli::terminal_text(path_text(fonts[file].path)));
        }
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
