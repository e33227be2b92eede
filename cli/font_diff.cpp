#include "cli/font_diff.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <optional>
#include <tuple>

#include "cli/font_sources.h"
#include "cli/other_fonts.h"
#include "core/code_runs.h"
#include "core/counted_face.h"
#include "core/face_sequences.h"
#include "core/file_error.h"
#include "core/get_char.h"
#include "core/global_var.h"
#include "core/utf8.h"
#include "forms/json_text.h"
#include "forms/terminal_text.h"

namespace korvasto::cli {
namespace {

// Every code of `runs` that a row can hold: --diff compares what the rows
// are made of, not what lies past them.
std::vector<code_run> in_rows(std::vector<code_run> runs) {
  while (!runs.empty() && runs.back().first > last_row_code) runs.pop_back();
  if (!runs.empty()) runs.back().last = std::min(runs.back().last, last_row_code);
  return runs;
}

std::vector<row_change> row_changes(const counted_face& old_face, const counted_face& new_face,
                                    const std::vector<code_run>& added,
                                    const std::vector<code_run>& removed,
                                    const character_lists& lists, const own_chars* own) {
  std::vector<row_change> rows;
  // Every code removed, for the rows to pick what each lost.
  std::vector<char_code> removed_codes;
  for (const auto& run : removed) {
    for (auto code = run.first;; ++code) {
      removed_codes.push_back(code);
      if (code == run.last) break;
    }
  }
  const auto add = [&](std::string_view key, std::size_t old_count, std::size_t new_count) {
    const row_codes row(key, lists, own);
    auto lost = row.among(removed_codes);
    rows.push_back({key, old_count, new_count, row.count_in(added), lost.size(), std::move(lost)});
  };
  for (std::size_t s = 0; s < set_row_total; ++s) {
    add(set_rows[s].key, old_face.counts.cjk_char_count[s].second,
        new_face.counts.cjk_char_count[s].second);
  }
  for (std::size_t b = 0; b < block_row_total; ++b) {
    add(block_rows[b].key, old_face.counts.unicode_char_count[b].second,
        new_face.counts.unicode_char_count[b].second);
  }
  if (own) add(own_chars_key, old_face.chars->count, new_face.chars->count);
  return rows;
}

face_diff compare(const std::filesystem::path& old_path, long old_index,
                  const font_char_list& old_face, const std::filesystem::path& new_path,
                  long new_index, const font_char_list& new_face, const character_lists& lists,
                  const catalogue_entries& entries, const own_chars* own) {
  const count_request request{lists, entries, own, false, true};
  const auto a = count_face(old_face, path_text(old_path), old_index, request);
  const auto b = count_face(new_face, path_text(new_path), new_index, request);
  const auto old_codes = in_rows(a.codes), new_codes = in_rows(b.codes);
  face_diff diff{a.file,
                 b.file,
                 old_index,
                 new_index,
                 a.name,
                 b.name,
                 {},
                 runs_without(new_codes, old_codes),
                 runs_without(old_codes, new_codes)};
  diff.rows = row_changes(a, b, diff.added, diff.removed, lists, own);
  diff.sequences = a.sequences.present || b.sequences.present;
  if (diff.sequences) {
    const auto pairs_of = [](const font_char_list& face, const std::vector<code_run>& codes) {
      std::vector<sequence_pair> pairs;
      for (const auto& s : covered_sequences(face, codes)) pairs.emplace_back(s.base, s.selector);
      return pairs;
    };
    const auto old_pairs = pairs_of(old_face, a.codes), new_pairs = pairs_of(new_face, b.codes);
    std::set_difference(new_pairs.begin(), new_pairs.end(), old_pairs.begin(), old_pairs.end(),
                        std::back_inserter(diff.sequences_added));
    std::set_difference(old_pairs.begin(), old_pairs.end(), new_pairs.begin(), new_pairs.end(),
                        std::back_inserter(diff.sequences_removed));
    for (auto& row : diff.rows) {
      const row_codes codes(row.key, lists, own);
      for (const auto& [base, selector] : diff.sequences_added)
        row.sequences_added += codes.counts(base);
      for (const auto& [base, selector] : diff.sequences_removed) {
        row.sequences_removed += codes.counts(base);
      }
    }
  }
  return diff;
}

void add_pairs(std::string& out, const std::vector<sequence_pair>& pairs) {
  for (const auto& [base, selector] : pairs) {
    out += "    " + code_point_text(base) + " " + code_point_text(selector) + "\n";
  }
}

std::string json_pairs(const std::vector<sequence_pair>& pairs) {
  std::string out = "[";
  for (const auto& [base, selector] : pairs) {
    out += (out.size() > 1 ? ", \"" : "\"") + code_point_text(base) + " " +
           code_point_text(selector) + "\"";
  }
  return out + "]";
}

std::string block_name_of(char_code code) {
  if (const auto key = block_row_check(code)) {
    return std::string(block_rows[row_position(block_rows, *key)].name);
  }
  return "Outside the counted blocks";
}

// The runs under a heading for each block they lie in, cut where a block
// ends.
void add_runs(std::string& out, const std::vector<code_run>& runs, bool code_points) {
  std::string group;
  for (const auto& whole : runs) {
    for (auto first = whole.first;;) {
      // The part of the run inside the block of `first`.
      auto last = first;
      const auto name = block_name_of(first);
      while (last < whole.last && block_name_of(last + 1) == name) ++last;
      if (name != group) {
        out += "  " + name + "\n";
        group = name;
      }
      if (code_points) {
        for (auto code = first;; ++code) {
          out += "    " + code_point_text(code) + "\n";
          if (code == last) break;
        }
      } else {
        out += "    " + code_point_text(first);
        if (last > first) out += ".." + code_point_text(last);
        out += "  ";
        for (auto code = first;; ++code) {
          out += forms::terminal_text(utf8_encode(code));
          if (code == last) break;
        }
        out += "\n";
      }
      if (last == whole.last) break;
      first = last + 1;
    }
  }
}

std::size_t code_total(const std::vector<code_run>& runs) {
  std::size_t total = 0;
  for (const auto& run : runs) total += run.last - run.first + 1;
  return total;
}

std::string face_heading(const std::string& sign, const std::string& file, long index,
                         const std::string& name) {
  return sign + " " + forms::terminal_text(file) + ", face " + std::to_string(index) +
         (name.empty() ? "" : ": " + forms::terminal_text(name)) + "\n";
}

std::string json_face(const std::string& file, long index, const std::string& name) {
  return "{\"file\": " + forms::json_string(file) + ", \"index\": " + std::to_string(index) +
         ", \"name\": " + forms::json_string(name) + "}";
}

std::string json_runs(const std::vector<code_run>& runs) {
  std::string out = "[";
  for (std::size_t i = 0; i < runs.size(); ++i) {
    out += (i ? ", [" : "[") + std::to_string(runs[i].first) + ", " + std::to_string(runs[i].last) +
           "]";
  }
  return out + "]";
}

}  // namespace

std::string code_point_text(char_code code) {
  char text[16];
  std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(code));
  return text;
}

std::vector<face_diff> diff_fonts(const options& opts, const character_lists& lists,
                                  const own_chars* own) {
  // FILE#N names one face of a file, as it does in a count: then one face
  // of each is compared, the other's picked by --index, or its only one.
  auto [old_path, new_path] = *opts.diff;
  std::optional<long> old_face = opts.index, new_face = opts.index;
  if (const auto face = face_of_file(old_path)) std::tie(old_path, old_face) = *face;
  if (const auto face = face_of_file(new_path)) std::tie(new_path, new_face) = *face;
  for (const auto& path : {old_path, new_path}) {
    if (const auto reason = other_font_reason(path)) throw file_error(path, *reason);
  }
  const font_file old_file(old_path), new_file(new_path);
  const auto entries = countable_entries(lists);
  std::vector<face_diff> out;
  if (old_face || new_face) {
    const auto only = [](const std::filesystem::path& path, const font_file& file) {
      if (file.face_count() == 1) return 0L;
      throw usage_error("--diff compares one face with one, and " + path_text(path) + " holds " +
                        std::to_string(file.face_count()) + "; pick one with " + path_text(path) +
                        "#N");
    };
    const auto a = old_face ? *old_face : only(old_path, old_file);
    const auto b = new_face ? *new_face : only(new_path, new_file);
    out.push_back(
        compare(old_path, a, old_file.face(a), new_path, b, new_file.face(b), lists, entries, own));
    return out;
  }
  const auto old_faces = old_file.face_count(), new_faces = new_file.face_count();
  if (old_faces != new_faces) {
    throw usage_error("--diff compares face with face, and " + path_text(old_path) + " holds " +
                      std::to_string(old_faces) + " but " + path_text(new_path) + " " +
                      std::to_string(new_faces) +
                      "; pick one in both with --index N, or one of each with FILE#N");
  }
  for (long i = 0; i < old_faces; ++i) {
    out.push_back(
        compare(old_path, i, old_file.face(i), new_path, i, new_file.face(i), lists, entries, own));
  }
  return out;
}

std::string diff_text(const face_diff& diff, bool code_points) {
  std::string out = face_heading("---", diff.old_file, diff.old_index, diff.old_name) +
                    face_heading("+++", diff.new_file, diff.new_index, diff.new_name);
  bool changed = false;
  for (const auto& row : diff.rows) {
    // A row can keep its count while characters come and go.
    if (row.added == 0 && row.removed == 0) continue;
    changed = true;
    out += std::string(row.key) + "  " + std::to_string(row.old_count) + " → " +
           std::to_string(row.new_count) + "  (+" + std::to_string(row.added) + " −" +
           std::to_string(row.removed) + ")\n";
  }
  if (!changed) out += "No row changed.\n";
  out += "Added: " + std::to_string(code_total(diff.added)) + " code points\n";
  add_runs(out, diff.added, code_points);
  out += "Removed: " + std::to_string(code_total(diff.removed)) + " code points\n";
  add_runs(out, diff.removed, code_points);
  if (!diff.sequences) return out;
  for (const auto& row : diff.rows) {
    if (row.sequences_added == 0 && row.sequences_removed == 0) continue;
    out += std::string(row.key) + "  sequences +" + std::to_string(row.sequences_added) + " −" +
           std::to_string(row.sequences_removed) + "\n";
  }
  out += "Sequences added: " + std::to_string(diff.sequences_added.size()) + "\n";
  add_pairs(out, diff.sequences_added);
  out += "Sequences removed: " + std::to_string(diff.sequences_removed.size()) + "\n";
  add_pairs(out, diff.sequences_removed);
  return out;
}

std::string diff_json(const face_diff& diff) {
  std::string out = "{\"old\": " + json_face(diff.old_file, diff.old_index, diff.old_name) +
                    ", \"new\": " + json_face(diff.new_file, diff.new_index, diff.new_name) +
                    ", \"rows\": [";
  for (std::size_t i = 0; i < diff.rows.size(); ++i) {
    const auto& row = diff.rows[i];
    out += (i ? ", " : "") + std::string("{\"key\": ") + forms::json_string(row.key) +
           ", \"old\": " + std::to_string(row.old_count) +
           ", \"new\": " + std::to_string(row.new_count) +
           ", \"added\": " + std::to_string(row.added) +
           ", \"removed\": " + std::to_string(row.removed);
    if (diff.sequences) {
      out += ", \"sequences_added\": " + std::to_string(row.sequences_added) +
             ", \"sequences_removed\": " + std::to_string(row.sequences_removed);
    }
    out += "}";
  }
  out += "], \"added\": " + json_runs(diff.added) + ", \"removed\": " + json_runs(diff.removed);
  if (diff.sequences) {
    out += ", \"sequences_added\": " + json_pairs(diff.sequences_added) +
           ", \"sequences_removed\": " + json_pairs(diff.sequences_removed);
  }
  return out + "}\n";
}

}  // namespace korvasto::cli
