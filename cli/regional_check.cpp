#include "cli/regional_check.h"

#include <string_view>
#include <utility>
#include <vector>

#include "cli/font_diff.h"
#include "core/file_error.h"
#include "core/get_char.h"
#include "core/regional_check.h"
#include "core/row_codes.h"
#include "core/utf8.h"
#include "forms/json_text.h"
#include "forms/terminal_text.h"

namespace korvasto::cli {

using forms::json_string;
namespace {

// Every row, the catalogue's first, with how many of `differences` it counts;
// only the rows with any.
std::vector<std::pair<std::string_view, std::size_t>> row_counts(
    const std::vector<row_codes>& rows, const std::vector<std::string_view>& keys,
    const std::vector<regional_difference>& differences) {
  std::vector<std::pair<std::string_view, std::size_t>> out;
  for (std::size_t r = 0; r < rows.size(); ++r) {
    std::size_t n = 0;
    for (const auto& d : differences) n += rows[r].counts(d.code);
    if (n != 0) out.emplace_back(keys[r], n);
  }
  return out;
}

std::string glyph_text(std::uint32_t glyph) {
  return glyph == 0 ? std::string("unmapped") : std::to_string(glyph);
}

}  // namespace

std::string regional_check_report(const options& opts, const character_lists& lists,
                                  std::string& notes) {
  const auto& path = opts.fonts.front();
  const font_file file(path);
  std::vector<font_char_list> faces;
  for (long i = 0; i < std::max(file.face_count(), 1L); ++i) faces.push_back(file.face(i));
  const auto checked = check_regions(faces);

  std::vector<std::string_view> keys;
  std::vector<row_codes> rows;
  for (const auto& set : set_rows) keys.push_back(set.key);
  for (const auto& block : block_rows) keys.push_back(block.key);
  for (const auto key : keys) rows.emplace_back(key, lists);

  const auto name = path_text(path);
  const bool json = opts.form == output_form::json;
  std::string out;
  for (const auto& face : checked) {
    for (const auto& note : face.notes) {
      notes += forms::terminal_text("korvasto-cli: " + name + "#" + std::to_string(face.index) +
                                    ": note: " + note) +
               "\n";
    }
    if (json) {
      out += "{\"file\":" + json_string(name) + ",\"face\":" + std::to_string(face.index) +
             ",\"name\":" + json_string(face.name) + ",\"region\":" +
             (face.region.empty() ? std::string("null") : json_string(face.region)) +
             ",\"regional_check\":{";
      bool first = true;
      for (const auto& pair : face.pairs) {
        out += (first ? "" : ",") + json_string(pair.region) +
               ":{\"face\":" + std::to_string(pair.face) +
               ",\"differ\":" + std::to_string(pair.differences.size()) + ",\"rows\":{";
        first = false;
        bool first_row = true;
        for (const auto& [key, n] : row_counts(rows, keys, pair.differences)) {
          out += (first_row ? "" : ",") + json_string(key) + ":" + std::to_string(n);
          first_row = false;
        }
        out += "}}";
      }
      out += "}}\n";
      continue;
    }
    if (!out.empty()) out += "\n";
    // The names and characters come from the file: nothing in them may
    // steer the terminal.
    out += forms::terminal_text(name + "#" + std::to_string(face.index) + ": " + face.name);
    if (face.region.empty()) {
      out += ": its family name names no region, so it is not checked\n";
      continue;
    }
    out += ", region " + face.region + "\n";
    if (face.pairs.empty()) out += "  no other region's face of its glyph set\n";
    for (const auto& pair : face.pairs) {
      out += "  under " + pair.region + " against face " + std::to_string(pair.face) + ": " +
             std::to_string(pair.differences.size()) +
             (pair.differences.size() == 1 ? " character differs\n" : " characters differ\n");
      for (const auto& [key, n] : row_counts(rows, keys, pair.differences)) {
        out += "    " + std::string(key) + " " + std::to_string(n) + "\n";
      }
      for (const auto& d : pair.differences) {
        out += "    " + code_point_text(d.code) + " " + forms::terminal_text(utf8_encode(d.code)) +
               " " + std::to_string(d.regional) + " " + glyph_text(d.region_default) + "\n";
      }
    }
  }
  return out;
}

}  // namespace korvasto::cli
