#include "cli/font_stack.h"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>

#include "cli/badges.h"
#include "cli/font_diff.h"
#include "cli/output.h"
#include "cli/release_gate.h"
#include "cli/report_target.h"
#include "core/code_bits.h"
#include "core/file_error.h"
#include "core/get_char.h"
#include "core/missing_char.h"
#include "core/row_codes.h"
#include "core/utf8.h"
#include "forms/html_report.h"
#include "forms/markdown.h"
#include "forms/report.h"

namespace korvasto::cli {
namespace {

// A code source of ascending codes, one run for each stretch of them.
code_source runs_source(const std::vector<code_run>& runs) {
  return [&runs](const run_sink& sink) {
    for (const auto run : runs) sink(run);
  };
}

// The ascending codes of `runs` that `empty` (ascending) holds.
std::vector<char_code> empty_in(const std::vector<char_code>& empty,
                                const std::vector<code_run>& runs) {
  std::vector<char_code> out;
  auto run = runs.begin();
  for (const auto code : empty) {
    while (run != runs.end() && run->last < code) ++run;
    if (run == runs.end()) break;
    if (code >= run->first) out.push_back(code);
  }
  return out;
}

// The members' files, or names, joined with " + ".
std::string joined(const std::vector<stack_member>& members, std::string stack_member::*field) {
  std::string out;
  for (const auto& member : members) {
    if (!out.empty()) out += " + ";
    out += member.*field;
  }
  return out;
}

}  // namespace

counted_face count_stack(const std::vector<font_source>& fonts, const options& opts,
                         const character_lists& lists, const catalogue_entries& entries,
                         const own_text& own) {
  const auto* chars = own.get();
  counted_face face;
  face.entries = entries;
  code_bits taken;  // What the faces before have given.
  std::vector<char_code> empty;
  std::string not_checked;
  for (const auto& source : fonts) {
    if (source.unreadable) throw file_error(source.path, *source.unreadable);
    const font_file file(source.path);
    const auto picked = source.face ? source.face : opts.index;
    const long first = picked.value_or(0);
    const long last = picked ? first : file.face_count() - 1;
    for (long index = first; index <= last; ++index) {
      const auto member_face = file.face(index);
      code_bits mapped;
      member_face([&](code_run run) { mapped.set(run.first, run.last); });
      // What this face gives first: what it maps and none before it does.
      std::vector<code_run> given;
      mapped.for_each(0, code_bits::end - 1, [&](char_code code) {
        if (taken.add(code)) add_ascending(given, code);
      });
      stack_member member{path_text(source.path), index, member_face.face_name(), {}, {}, 0};
      member.first = count_char(runs_source(given), lists);
      if (chars) member.chars_first = own_row_of(*chars, given).count;
      for (const auto& run : given) member.codes_first += run.last - run.first + 1;
      // Its empty glyphs matter only where it gives the character.
      if (!given.empty()) {
        const auto found = find_empty_chars(member_face);
        if (!found.not_checked.empty() && not_checked.empty()) {
          not_checked =
              found.not_checked + " (" + member.file + ", face " + std::to_string(index) + ")";
        }
        const auto kept = empty_in(found.codes, given);
        empty.insert(empty.end(), kept.begin(), kept.end());
      }
      face.members.push_back(std::move(member));
    }
  }
  taken.for_each(0, code_bits::end - 1, [&](char_code code) { add_ascending(face.codes, code); });
  face.file = joined(face.members, &stack_member::file);
  face.name = joined(face.members, &stack_member::name);
  face.counts = count_char(runs_source(face.codes), lists);
  if (chars) face.chars = own_row_of(*chars, face.codes);
  std::sort(empty.begin(), empty.end());
  face.empty = {not_checked, not_checked.empty() ? std::move(empty) : std::vector<char_code>{}};
  if (!face.empty.codes.empty()) {
    if (chars) {
      face.chars_empty = row_codes(own_chars_key, lists, chars).among(face.empty.codes).size();
    }
    face.empty_counts = count_char(
        [&](const run_sink& sink) {
          for (const auto code : face.empty.codes) sink({code, code});
        },
        lists);
  }
  return face;
}

int run_stack(const std::vector<font_source>& fonts, const options& opts,
              const character_lists& lists, const catalogue_entries& entries, const own_text& own) {
  auto stack = count_stack(fonts, opts, lists, entries, own);
  check_requirements(stack, opts.requirements);
  const auto unmet = unmet_lines(stack);
  if (!opts.badges.empty()) {
    std::vector<std::string> files;
    for (const auto& member : stack.members) files.push_back(member.file);
    badge_folder(opts.badges, {stack_badge_name_part(files)}).write(stack, 0);
  }
  if (opts.missing) {
    const bool own_key = *opts.missing == own_chars_key;
    const row_codes row(*opts.missing, lists, own_key ? own.get() : nullptr);
    const auto listed =
        opts.empty ? row.among(stack.empty.codes) : row.missing(runs_source(stack.codes));
    std::string lines;
    for (const auto code : listed) {
      lines += (opts.code_points ? code_point_text(code) : utf8_encode(code)) + "\n";
    }
    write_out(lines);
  } else if (opts.form == output_form::markdown) {
    // Beside the page of --html, as a run of faces writes both.
    if (!opts.html.empty()) {
      replace_report(opts.html, forms::html_report(forms::html_rows(lists, own.get()),
                                                   {forms::html_face_of(stack)}));
    }
    list_unmet_missing(stack, lists, own.get());
    write_out(forms::markdown_report({stack}, {}));
  } else if (!opts.html.empty()) {
    std::vector<forms::html_face> page;
    page.push_back(forms::html_face_of(std::move(stack)));
    replace_report(opts.html, forms::html_report(forms::html_rows(lists, own.get()), page));
  } else if (opts.form == output_form::text) {
    write_out(forms::text_report(stack));
  } else if (opts.form == output_form::json) {
    write_out(forms::json_report(stack));
  } else {
    write_out(forms::csv_header(own.given()) + forms::csv_row(stack));
  }
  flush_out();
  write_err(unmet);
  return unmet.empty() ? 0 : 3;
}

}  // namespace korvasto::cli
