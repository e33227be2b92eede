// korvasto-cli: the coverage of fonts, counted with the same core as the
// windows, for batch work and for checking the core on real fonts.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <functional>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <variant>
#include <vector>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/resource.h>
#endif

#include "cli/badges.h"
#include "cli/font_diff.h"
#include "cli/font_sources.h"
#include "cli/font_stack.h"
#include "cli/list_folder.h"
#include "cli/options.h"
#include "cli/ordered_jobs.h"
#include "cli/output.h"
#include "cli/own_text.h"
#include "cli/rank.h"
#include "cli/regional_check.h"
#include "cli/release_gate.h"
#include "cli/report_target.h"
#include "core/empty_glyphs.h"
#include "core/face_regional.h"
#include "core/face_sequences.h"
#include "core/face_vertical.h"
#include "core/file_error.h"
#include "core/get_char.h"
#include "core/missing_char.h"
#include "core/utf8.h"
#include "forms/html_report.h"
#include "forms/markdown.h"
#include "forms/report.h"
#include "forms/terminal_text.h"

namespace {

using namespace korvasto;

constexpr const char* version_text = "korvasto-cli " KORVASTO_VERSION "\n";

// One line "korvasto-cli: <message>" on stderr. The message may hold a file
// name or an argument, so it is made safe for the terminal first.
void print_error(const std::string& message) {
  cli::write_err("korvasto-cli: " + forms::terminal_text(message) + "\n");
}

// A usage error's line, then where the whole usage is.
void print_usage_error(const std::string& message) {
  print_error(message);
  cli::write_err("Try 'korvasto-cli --help'.\n");
}

// Ends the process once everything is written. The system frees a process's
// memory at once; freeing the lists and the fonts piece by piece first
// would only cost time.
[[noreturn]] void end_run(cli::progress_line& progress, int status) {
  progress.clear();
  std::fflush(nullptr);
  std::_Exit(status);
}

// One piece of work of a run, listed in the worker that takes it up: a run
// of files, each opened there and its header read for the number of faces,
// or, once a file is listed, a run of its faces, counted from the one file
// the listing opened.
struct face_job {
  std::size_t font = 0;   // Of the run's fonts.
  std::size_t fonts = 1;  // Without `file`: the files from `font` on.
  // With `file`: faces `face` to `end` - 1 of the font, handed on in runs of
  // `run` faces.
  std::optional<font_file> file;
  long face = 0;
  long end = 0;
  long run = 1;
  // A file that is counted before those listed ahead of it.
  bool first = false;
  std::pair<std::size_t, long> order() const { return {font, face}; }
  bool early() const { return first; }
  // The faces it gives, as far as is known before the files are listed (a
  // run of faces hands on those past its first `run`).
  std::size_t weight() const {
    return file ? static_cast<std::size_t>(std::min(end - face, run)) : fonts;
  }
};

// What --missing prints for its one face.
struct missing_text {
  std::string lines;
  // What the listing could not follow (--regional), one line each, for
  // standard error.
  std::string notes = {};
};

// A counted face and its report in the run's form (text, JSON
// or CSV), made where it was counted so that the writer only writes it.
struct reported_face {
  counted_face result;
  std::string report;
};

// Why a face, or the whole file, could not be counted: the message of its
// file_error, which names them.
struct face_failure {
  std::string message;
};

// What the work on one face gives, as a value for the writer: the counts
// (with --html, the page's entry for the face), the lines of --missing, or
// the failure. Faults that are not the font's (memory running out, a
// fault of the program, a usage error) are exceptions instead, which end
// the run.
struct face_outcome {
  std::size_t font = 0;
  long face = 0;
  std::variant<reported_face, forms::html_face, missing_text, face_failure> value;
};

// Hands out the run's fonts in runs of files, fewer to a job as fewer are
// left, so that the threads end together: a file of a few kilobytes costs
// less than handing it to a thread and its outcome back (docs/performance.md).
//
// A WOFF2 font is unpacked as far as its 'cmap', and a large one takes tens
// of milliseconds (a WOFF2 subset of Noto Color Emoji 51 ms, where most files
// take 20 to 300 µs): with several threads the largest, from 256 KiB, are
// handed out first, each a job of its own, so that no thread is left alone
// with one at the end (docs/performance.md).
class face_list {
 public:
  face_list(const std::vector<cli::font_source>& fonts, unsigned jobs)
      : fonts_(fonts.size()), jobs_(jobs), early_(fonts.size()) {
    if (jobs == 1) return;
    std::vector<std::pair<std::uintmax_t, std::size_t>> large;
    for (std::size_t font = 0; font < fonts.size(); ++font) {
      const auto& path = fonts[font].path;
      if (fonts[font].unreadable || cli::ascii_lowered(path_text(path.extension())) != ".woff2") {
        continue;
      }
      std::error_code error;
      const auto size = std::filesystem::file_size(path, error);
      if (!error && size >= (256 << 10)) large.emplace_back(size, font);
    }
    std::sort(large.begin(), large.end(), std::greater<>());
    for (const auto& [size, font] : large) {
      first_.push_back(font);
      early_[font] = true;
    }
  }

  std::optional<face_job> next() {
    if (next_first_ < first_.size()) {
      return face_job{first_[next_first_++], 1, std::nullopt, 0, 0, 1, true};
    }
    while (font_ < fonts_ && early_[font_]) ++font_;
    if (font_ == fonts_) return std::nullopt;
    const auto most = std::clamp<std::size_t>((fonts_ - font_) / (4 * std::size_t{jobs_}), 1, 32);
    std::size_t files = 1;
    while (files < most && font_ + files < fonts_ && !early_[font_ + files]) ++files;
    face_job job{font_, files, std::nullopt, 0, 0, 1, false};
    font_ += files;
    return job;
  }

 private:
  std::size_t fonts_;
  unsigned jobs_;
  std::size_t font_ = 0;  // The next file to hand out.
  std::vector<bool> early_;
  std::vector<std::size_t> first_;  // Handed out first, largest first.
  std::size_t next_first_ = 0;
};

// Counts one face: the work of a job, on any thread.
class face_counter {
  static constexpr auto hand_on_after = std::chrono::milliseconds(1);

 public:
  face_counter(const std::vector<cli::font_source>& fonts, const cli::options& opts,
               const character_lists& lists, const catalogue_entries& entries,
               const cli::own_text& own, unsigned jobs)
      : fonts_(fonts), opts_(opts), lists_(lists), entries_(entries), own_(own), jobs_(jobs) {}

  // The outcomes of the job's faces, in order. The faces of a collection
  // large enough to be worth it are handed on through `later`, in runs.
  std::vector<face_outcome> operator()(face_job& job,
                                       const cli::later_part<face_job>& later) const {
    std::vector<face_outcome> outs;
    if (!job.file) {
      const auto first = job.font;
      const auto end = job.font + job.fonts;
      const auto started = std::chrono::steady_clock::now();
      for (auto font = first; font < end; ++font) {
        // A run of files is handed out by number, not knowing their sizes:
        // once it takes long, its other files are handed on, so that a
        // large font among them keeps no small one waiting.
        if (font != first && jobs_ > 1 &&
            std::chrono::steady_clock::now() - started > hand_on_after) {
          later(face_job{font, end - font, std::nullopt, 0, 0, 1});
          job.fonts = font - first;
          return outs;
        }
        const auto& source = fonts_[font];
        if (source.unreadable) {
          outs.push_back(
              {font, 0, face_failure{file_error(source.path, *source.unreadable).what()}});
          continue;
        }
        const auto picked = source.face ? source.face : opts_.index;
        std::optional<font_file> file;
        try {
          file.emplace(source.path);
        } catch (const file_error& e) {
          outs.push_back({font, picked.value_or(0), face_failure{e.what()}});
          continue;
        }
        if (picked) {
          outs.push_back(count(font, *file, *picked, true));
          continue;
        }
        // --missing takes the one face there is, and says so when there
        // are more, once its face 0 is read.
        const long faces = opts_.missing ? 1 : std::max(file->face_count(), 1L);
        const long run = run_of(faces, source.path);
        if (faces <= run) {
          for (long face = 0; face < faces; ++face) outs.push_back(count(font, *file, face, false));
          continue;
        }
        if (font + 1 < end) later(face_job{font + 1, end - font - 1, std::nullopt, 0, 0, 1});
        face_job members{font, 1, std::move(file), 0, faces, run};
        if (font != first) {
          later(std::move(members));
          job.fonts = font - first;
          return outs;
        }
        job = std::move(members);
        break;
      }
      if (!job.file) return outs;
    }
    if (job.end - job.face > job.run) {
      std::optional<font_file> rest;
      try {
        rest.emplace(job.file->for_another_thread());
      } catch (const file_error&) {
        // No descriptor to spare: the rest take turns with this one.
        rest = job.file;
      }
      later(face_job{job.font, 1, std::move(rest), job.face + job.run, job.end, job.run});
      job.end = job.face + job.run;
    }
    outs.reserve(static_cast<std::size_t>(job.end - job.face));
    for (long face = job.face; face < job.end; ++face) {
      outs.push_back(count(job.font, *job.file, face, false));
    }
    // Closed now, not when the outcomes are written: many may wait.
    job.file.reset();
    return outs;
  }

 private:
  // Faces of a collection a job counts: at most 64, so that the outcomes
  // of a collection of a million faces are written as they come, not held;
  // with several threads a quarter of the faces for each at most, and at
  // least some 64 KiB of the file's bytes, since a face of a small
  // collection costs less than handing it to a thread and its outcome back
  // (docs/performance.md).
  long run_of(long faces, const std::filesystem::path& path) const {
    constexpr long most = 64;
    if (jobs_ == 1 || faces == 1) return std::min(faces, most);
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    const double bytes_a_face =
        error ? 1.0 : static_cast<double>(size) / static_cast<double>(faces);
    const double by_bytes = std::ceil(65536.0 / std::max(bytes_a_face, 1.0));
    const long per_thread = faces / (4 * static_cast<long>(jobs_));
    return std::clamp<long>(std::max(per_thread, static_cast<long>(std::min(by_bytes, 64.0))), 1,
                            most);
  }

  face_outcome count(std::size_t font, const font_file& file, long face_index, bool picked) const {
    face_outcome out{font, face_index, face_failure{}};
    const auto& path = fonts_[font].path;
    try {
      const auto face = file.face(face_index);
      if (opts_.missing) {
        out.value = missing_of(face, font, picked);
        return out;
      }
      // The report takes the face's codes from the count's reading of them.
      // The Markdown summary lists what an unmet required row misses.
      const bool keep_codes = !opts_.html.empty() || (opts_.form == cli::output_form::markdown &&
                                                      !opts_.requirements.empty());
      auto result = count_face(face, path_text(path), face_index,
                               {lists_, entries_, own_.read(), true, keep_codes});
      // A text of --chars that cannot be counted ends the run, once the face
      // has been read: a face that cannot be read is told first.
      own_.get();
      cli::check_requirements(result, opts_.requirements);
      if (opts_.form == cli::output_form::markdown) {
        cli::list_unmet_missing(result, lists_, own_.get());
      }
      if (opts_.html.empty()) {
        // With --rank and in Markdown the faces are written at the end, from
        // their results.
        auto report = opts_.rank || opts_.form == cli::output_form::markdown ? std::string()
                      : opts_.form == cli::output_form::text ? forms::text_report(result)
                      : opts_.form == cli::output_form::json ? forms::json_report(result)
                                                             : forms::csv_row(result);
        out.value = reported_face{std::move(result), std::move(report)};
      } else {
        out.value = forms::html_face_of(std::move(result));
      }
    } catch (const file_error& e) {
      out.value = face_failure{e.what()};
    }
    return out;
  }

  missing_text missing_of(const font_char_list& face, std::size_t font, bool picked) const {
    if (!picked && face.face_count() != 1) {
      throw cli::usage_error(cli::listing_option(opts_) + " works on one face, and " +
                             path_text(fonts_[font].path) + " holds " +
                             std::to_string(face.face_count()) + "; pick one with --index N or " +
                             path_text(fonts_[font].path) + "#N");
    }
    std::string lines;
    if (opts_.vertical) return {vertical_lines(face)};
    if (is_sequence_row_key(*opts_.missing)) return {compat_variant_lines(face)};
    const bool own = *opts_.missing == own_chars_key;
    const row_codes row(*opts_.missing, lists_, own ? own_.get() : nullptr);
    if (opts_.sequences) return {sequence_lines(face, row)};
    if (opts_.regional) {
      std::vector<std::string> notes;
      const auto changed_chars = regional_glyphs(face, *opts_.regional, notes);
      std::string noted;
      for (const auto& note : notes) {
        noted += "korvasto-cli: " + path_text(fonts_[font].path) + ": note: " + note + "\n";
      }
      for (const auto& changed : changed_chars) {
        if (!row.counts(changed.code)) continue;
        lines += cli::code_point_text(changed.code) + " " + utf8_encode(changed.code) + " " +
                 std::to_string(changed.default_glyph) + " " + std::to_string(changed.regional) +
                 "\n";
      }
      return {std::move(lines), std::move(noted)};
    }
    const auto listed = opts_.empty ? row.among(find_empty_chars(face).codes) : row.missing(face);
    for (const auto code : listed) {
      lines += (opts_.code_points ? cli::code_point_text(code) : utf8_encode(code)) + "\n";
    }
    return {std::move(lines)};
  }

  // What --missing compat-variants prints: "U+349E U+FE00", each sequence
  // the face does not support.
  std::string compat_variant_lines(const font_char_list& face) const {
    code_bits mapped;
    face([&](code_run run) { mapped.set(run.first, run.last); });
    const auto found = count_face_sequences(face, mapped, lists_);
    if (!found.not_read.empty()) {
      throw face.face().error(
          "its variation sequences cannot be read: the 'cmap' subtable of format 14 is not "
          "sound: " +
          found.not_read);
    }
    std::string lines;
    for (const auto& missing : missing_compat_variants(found.compat)) {
      lines +=
          cli::code_point_text(missing.base) + " " + cli::code_point_text(missing.selector) + "\n";
    }
    return lines;
  }

  // What --vertical prints: "U+3001 、 Tu", the Tu characters first.
  static std::string vertical_lines(const font_char_list& face) {
    code_bits mapped;
    face([&](code_run run) { mapped.set(run.first, run.last); });
    const auto vertical = read_vertical_forms(face, mapped);
    if (!vertical.not_read.empty()) {
      throw face.face().error("its 'GSUB' table is not sound: " + vertical.not_read);
    }
    std::string lines;
    for (const auto code : vertical.upright_left) {
      lines += cli::code_point_text(code) + " " + utf8_encode(code) + " Tu\n";
    }
    for (const auto code : vertical.rotated_left) {
      lines += cli::code_point_text(code) + " " + utf8_encode(code) + " Tr\n";
    }
    return lines;
  }

  // What --sequences prints: "U+8FBB 辻 U+E0100 default", a sequence a line.
  std::string sequence_lines(const font_char_list& face, const row_codes& row) const {
    std::vector<code_run> covered;
    face([&](code_run run) { covered.push_back(run); });
    std::string lines;
    for (const auto& sequence : covered_sequences(face, covered)) {
      if (!row.counts(sequence.base)) continue;
      lines += cli::code_point_text(sequence.base) + " " + utf8_encode(sequence.base) + " " +
               cli::code_point_text(sequence.selector) + " " +
               (sequence.glyph ? std::to_string(*sequence.glyph) : "default") + "\n";
    }
    return lines;
  }

  const std::vector<cli::font_source>& fonts_;
  const cli::options& opts_;
  const character_lists& lists_;
  const catalogue_entries& entries_;
  const cli::own_text& own_;  // The row of --chars or --has, if any.
  unsigned jobs_;
};

// Writes the faces' outcomes in the order they are given: the reports on
// standard output (with --html, into the page, written at the end), and
// each failure as one line on standard error. A mode that needs every face
// before it writes any (to sort them, say) collects the outcomes and hands
// them over in its own order.
class face_writer {
 public:
  face_writer(const std::vector<cli::font_source>& fonts, const cli::options& opts,
              const character_lists& lists, const cli::own_text& own, cli::progress_line& progress,
              const std::optional<cli::badge_folder>& badges)
      : fonts_(fonts),
        opts_(opts),
        lists_(lists),
        own_(own),
        progress_(progress),
        badges_(badges) {}

  // Whether the run goes on: a failure without --keep-going stops it.
  bool write(std::vector<face_outcome>& outs) {
    for (auto& out : outs) {
      if (!write(out)) return false;
    }
    cli::flush_out();
    return true;
  }

  // Hands on what is written, and writes the page of --html once every face
  // is in: not at all when none is, or when a failure stopped the run.
  // With --rank, writes the faces first in the order it gives, if the run
  // went to its end.
  void finish() {
    if (opts_.rank && !stopped_) write_ranked();
    if (opts_.form == cli::output_form::markdown) write_markdown();
    cli::flush_out();
    if (!opts_.html.empty() && !page_.empty() && !stopped_) {
      cli::replace_report(opts_.html,
                          forms::html_report(forms::html_rows(lists_, own_.get()), page_));
    }
  }

  bool failed() const { return failed_; }

  // After the counts, the requirements the faces do not meet, on standard
  // error; whether there were any.
  bool report_unmet() {
    progress_.clear();
    cli::write_err(unmet_);
    return !unmet_.empty();
  }

 private:
  bool write(face_outcome& out) {
    if (out.font != shown_font_) {
      shown_font_ = out.font;
      progress_.show(out.font + 1, fonts_.size(),
                     forms::terminal_text(path_text(fonts_[out.font].path)));
    }
    if (auto* failure = std::get_if<face_failure>(&out.value)) {
      progress_.clear();
      cli::flush_out();
      print_error(failure->message);
      if (opts_.form == cli::output_form::markdown) failures_.push_back(failure->message);
      failed_ = true;
      stopped_ = !opts_.keep_going;
      return !stopped_;
    }
    if (auto* face = std::get_if<forms::html_face>(&out.value)) {
      gate(face->result, out.font);
      page_.push_back(std::move(*face));
      return true;
    }
    if (auto* face = std::get_if<reported_face>(&out.value)) gate(face->result, out.font);
    if (auto* face = std::get_if<reported_face>(&out.value);
        face && opts_.form == cli::output_form::markdown) {
      summary_.push_back(std::move(face->result));
      return true;
    }
    if (auto* missing = std::get_if<missing_text>(&out.value)) {
      cli::write_out(missing->lines);
      if (!missing->notes.empty()) std::fputs(missing->notes.c_str(), stderr);
    } else if (opts_.rank) {
      ranked_.push_back(std::move(std::get<reported_face>(out.value)));
      return true;
    } else {
      const auto& face = std::get<reported_face>(out.value);
      // A blank line between the faces' text reports.
      const bool apart = written_ && opts_.form == cli::output_form::text;
      cli::write_out(apart ? "\n" + face.report : face.report);
      written_ = true;
    }
    return true;
  }

  // The release gate's part of a counted face: its unmet requirements and
  // its badges.
  void gate(const counted_face& face, std::size_t font) {
    unmet_ += cli::unmet_lines(face);
    if (badges_) badges_->write(face, font);
    if (opts_.form == cli::output_form::markdown && !opts_.html.empty()) summary_.push_back(face);
  }

  void write_markdown() {
    if (opts_.rank) cli::rank_faces(summary_, *opts_.rank);
    cli::write_out(forms::markdown_report(summary_, failures_));
  }

  void write_ranked() {
    const auto& key = *opts_.rank;
    // --min: only the faces that reach it.
    const auto kept = [&](const counted_face& face) {
      return !opts_.rank_min || cli::reaches(face, key, *opts_.rank_min);
    };
    if (!page_.empty()) {
      std::erase_if(page_, [&](const forms::html_face& face) { return !kept(face.result); });
      cli::rank_faces(page_, key);
      return;
    }
    std::vector<counted_face> faces;
    for (auto& face : ranked_) {
      if (kept(face.result)) faces.push_back(std::move(face.result));
    }
    cli::rank_faces(faces, key);
    std::string out;
    for (const auto& face : faces) {
      out += opts_.form == cli::output_form::text   ? cli::rank_line(face, key)
             : opts_.form == cli::output_form::json ? forms::json_report(face)
                                                    : forms::csv_row(face);
    }
    cli::write_out(out);
  }

  const std::vector<cli::font_source>& fonts_;
  const cli::options& opts_;
  const character_lists& lists_;
  const cli::own_text& own_;
  cli::progress_line& progress_;
  std::size_t shown_font_ = static_cast<std::size_t>(-1);
  bool written_ = false;
  bool failed_ = false;
  bool stopped_ = false;
  std::vector<forms::html_face> page_;
  std::vector<reported_face> ranked_;  // With --rank, written at the end.
  const std::optional<cli::badge_folder>& badges_;
  std::string unmet_;                  // Lines for standard error.
  std::vector<counted_face> summary_;  // With --markdown.
  std::vector<std::string> failures_;
};

// How many of `jobs` threads the address space leaves room for. Each takes
// a stack (8 MiB) and a heap of its own on its first allocation (64 MiB
// reserved); under a limit (ulimit -v) they are given half of it at most,
// the rest left to the fonts and to the thread that prints. Without this,
// 64 threads under 1 GiB leave that thread no memory at all.
// The descriptors (ulimit -n) bound them too: a thread holds two files open
// at most, the one it counts and a collection whose faces it handed on, and
// a few are kept for the output, the report and the system's font list.
unsigned threads_that_fit(unsigned jobs) {
#ifndef _WIN32
  rlimit limit{};
  if (getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
    constexpr rlim_t per_thread = rlim_t{72} << 20;
    jobs = static_cast<unsigned>(std::clamp<rlim_t>(limit.rlim_cur / 2 / per_thread, 1, jobs));
  }
  // Where descriptors are plenty (a soft limit of 1,024 is common), they are
  // not counted: a call for each would cost a run on one font some 0.2 ms.
  if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < rlim_t{2} * jobs + 64) {
    rlim_t open_now = 0;
    for (rlim_t fd = 0; fd < limit.rlim_cur; ++fd) {
      if (fcntl(static_cast<int>(fd), F_GETFD) != -1) ++open_now;
    }
    constexpr rlim_t kept = 6;
    const rlim_t spare = limit.rlim_cur > open_now + kept ? limit.rlim_cur - open_now - kept : 0;
    jobs = static_cast<unsigned>(std::clamp<rlim_t>(spare / 2, 1, jobs));
  }
#endif
  return jobs;
}

int run(const cli::options& opts) {
  // Read once for the whole run, the text of --chars first.
  const cli::own_text own(opts);
  const auto list_folder = cli::find_list_folder(opts.lists);
  const auto lists = cli::load_lists(list_folder);
  const auto entries = countable_entries(lists);
  if (opts.diff) {
    std::string lost;
    for (const auto& diff : cli::diff_fonts(opts, lists, own.get())) {
      cli::write_out(opts.form == cli::output_form::json ? cli::diff_json(diff)
                                                         : cli::diff_text(diff, opts.code_points));
      lost += cli::lost_lines(diff, opts.require_kept, opts.code_points);
    }
    cli::flush_out();
    cli::write_err(lost);
    return lost.empty() ? 0 : 3;
  }
  if (opts.regional_check) {
    std::string notes;
    cli::write_out(cli::regional_check_report(opts, lists, notes));
    cli::flush_out();
    cli::write_err(notes);
    return 0;
  }
  const auto fonts = cli::font_sources(opts);
  if (!opts.html.empty()) {
    if (auto clash = cli::report_overwrites_font(opts.html, fonts)) throw cli::usage_error(*clash);
    std::vector<std::filesystem::path> read;
    for (const auto key : list_keys) read.push_back(list_folder.dir / list_file_name(key));
    if (opts.chars_file && *opts.chars_file != "-") read.push_back(*opts.chars_file);
    if (auto clash = cli::report_overwrites_input(opts.html, read)) throw cli::usage_error(*clash);
    cli::check_replaceable(opts.html);
  }
  if (opts.stack) return cli::run_stack(fonts, opts, lists, entries, own);
  if (opts.missing && fonts.size() != 1) {
    throw cli::usage_error(cli::listing_option(opts) + " works on one face, and " +
                           std::to_string(fonts.size()) +
                           " fonts are given; name one file, one face of a file (FILE#N) or one "
                           "style of a family (--family \"NAME:STYLE\")");
  }
  if (opts.form == cli::output_form::csv) cli::write_out(forms::csv_header(own.given()));
  cli::progress_line progress(fonts.size() > 1);
  const unsigned jobs =
      threads_that_fit(opts.jobs.value_or(std::max(1u, std::thread::hardware_concurrency())));
  face_list faces(fonts, jobs);
  const face_counter count(fonts, opts, lists, entries, own, jobs);
  std::optional<cli::badge_folder> badges;
  if (!opts.badges.empty()) {
    std::vector<std::string> files;
    for (const auto& font : fonts) files.push_back(path_text(font.path));
    badges.emplace(opts.badges, cli::badge_name_parts(files));
  }
  face_writer writer(fonts, opts, lists, own, progress, badges);
  cli::run_ordered<face_job, std::vector<face_outcome>>(
      jobs, [&] { return faces.next(); },
      [&](face_job& job, const cli::later_part<face_job>& later) { return count(job, later); },
      [&](const face_job&, std::vector<face_outcome>& outs) { return writer.write(outs); });
  writer.finish();
  const bool unmet = writer.report_unmet();
  end_run(progress, writer.failed() ? 1 : unmet ? 3 : 0);
}

int cli_main(const std::vector<std::string>& args) {
  cli::prepare_output();
  try {
    cli::options opts;
    try {
      opts = cli::parse_options(args);
    } catch (const cli::usage_error& e) {
      print_usage_error(e.what());
      return 2;
    }
    if (opts.help || opts.version) {
      cli::write_out(opts.help ? cli::help_text() +
                                     cli::list_folder_line(cli::find_list_folder(opts.lists))
                               : version_text);
      cli::flush_out();
      return 0;
    }
    try {
      return run(opts);
    } catch (const cli::usage_error& e) {
      cli::flush_out();
      print_usage_error(e.what());
      return 2;
    }
  } catch (const std::bad_alloc&) {
    // Even with the threads that found no memory left out.
    print_error("out of memory");
    return 1;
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
