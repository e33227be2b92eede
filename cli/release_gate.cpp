#include "cli/release_gate.h"

#include <algorithm>

#include "cli/rank.h"
#include "core/row_codes.h"
#include "core/sequence_row.h"
#include "core/utf8.h"
#include "forms/terminal_text.h"

namespace korvasto::cli {
namespace {

// The characters a row lost, the first hundred: a line on standard error, and
// the diff's text lists them all.
std::string characters(const std::vector<char_code>& codes, bool code_points) {
  constexpr std::size_t shown = 100;
  std::string out;
  for (std::size_t i = 0; i < codes.size() && i < shown; ++i) {
    if (code_points && i > 0) out += ' ';
    out += code_points ? code_point_text(codes[i]) : utf8_encode(codes[i]);
  }
  if (codes.size() > shown) out += " and " + std::to_string(codes.size() - shown) + " more";
  return out;
}

}  // namespace

void check_requirements(counted_face& face, const std::vector<options::requirement>& wanted) {
  face.requirements.clear();
  for (const auto& want : wanted) {
    const auto standing = standing_in(face, want.key);
    face.requirements.push_back({want.key,
                                 want.want,
                                 reaches(face, want.key, want.at_least),
                                 standing.entries - standing.missing,
                                 standing.entries,
                                 {}});
  }
}

void list_unmet_missing(counted_face& face, const character_lists& lists, const own_chars* own) {
  const code_source mapped = [&](const run_sink& sink) {
    for (const auto& run : face.codes) sink(run);
  };
  for (auto& check : face.requirements) {
    // A row of sequences lists pairs, which the summary's characters are not.
    if (check.met || is_sequence_row_key(check.key)) continue;
    auto missing = row_codes(check.key, lists, own).missing(mapped);
    if (missing.size() > listed_missing) missing.resize(listed_missing);
    check.first_missing = std::move(missing);
  }
}

std::string unmet_lines(const counted_face& face) {
  std::string out;
  for (const auto& check : face.requirements) {
    if (check.met) continue;
    out += forms::terminal_text(face.file + ", face " + std::to_string(face.index) + ": " +
                                check.key + " " + std::to_string(check.covered) + " / " +
                                std::to_string(check.entries) + ", below " + check.want + ": " +
                                std::to_string(check.missing()) + " missing") +
           "\n";
  }
  return out;
}

std::string lost_lines(const face_diff& diff, const std::vector<std::string>& kept,
                       bool code_points) {
  const bool all = std::find(kept.begin(), kept.end(), "all") != kept.end();
  std::string out;
  for (const auto& row : diff.rows) {
    if (row.lost.empty()) continue;
    if (!all && std::find(kept.begin(), kept.end(), row.key) == kept.end()) continue;
    out += forms::terminal_text(diff.old_file + " → " + diff.new_file + ", face " +
                                std::to_string(diff.new_index) + ": " + std::string(row.key) +
                                " lost " + std::to_string(row.lost.size()) + ": " +
                                characters(row.lost, code_points)) +
           "\n";
  }
  return out;
}

}  // namespace korvasto::cli
