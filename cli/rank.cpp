#include "cli/rank.h"

#include <algorithm>
#include <tuple>

#include "cli/options.h"
#include "core/global_var.h"
#include "core/sequence_row.h"
#include "forms/report.h"
#include "forms/terminal_text.h"

namespace korvasto::cli {
namespace {

bool ranks_before(const counted_face& a, const counted_face& b, std::string_view key) {
  const auto ca = standing_in(a, key).count, cb = standing_in(b, key).count;
  if (ca != cb) return ca > cb;
  return std::tie(a.name, a.file, a.index) < std::tie(b.name, b.file, b.index);
}

}  // namespace

row_standing standing_in(const counted_face& face, std::string_view key) {
  if (key == own_chars_key) {
    if (!face.chars) return {};
    return {face.chars->count, face.chars->size, face.chars->size,
            face.chars->size - std::min(face.chars->count, face.chars->size)};
  }
  if (is_sequence_row_key(key)) {
    // Not read (a subtable that is not sound) ranks as supporting none.
    const auto count = forms::compat_variants_count(face).value_or(0);
    const auto size = compat_variants.size();
    return {count, size, size, size - count};
  }
  // A block's count may hold code points Unicode leaves unassigned, which are
  // no entries and so are never missing.
  std::size_t count = 0, size = 0, entries = 0, unassigned = 0;
  if (const auto set = row_position(set_rows, key); set < set_row_total) {
    count = face.counts.cjk_char_count[set].second;
    size = set_rows[set].size;
    entries = face.entries.sets[set].second;
    for (const auto& [of, block] : set_block_parts) {
      if (of == key) {
        unassigned += face.counts.unassigned_count[row_position(block_rows, block)].second;
      }
    }
  } else if (const auto block = row_position(block_rows, key); block < block_row_total) {
    count = face.counts.unicode_char_count[block].second;
    size = block_rows[block].size;
    entries = face.entries.blocks[block].second;
    unassigned = face.counts.unassigned_count[block].second;
  }
  const auto covered = count - std::min(unassigned, count);
  return {count, size, entries, entries - std::min(covered, entries)};
}

bool reaches(const counted_face& face, std::string_view key, const options::threshold& at_least) {
  const auto standing = standing_in(face, key);
  if (!at_least.percent) return static_cast<double>(standing.count) >= at_least.value;
  // As the percentage shows it: of the entries, those not missing.
  const auto covered = static_cast<double>(standing.entries - standing.missing);
  return covered * 100 >= at_least.value * static_cast<double>(standing.entries);
}

void rank_faces(std::vector<counted_face>& faces, std::string_view key) {
  std::stable_sort(faces.begin(), faces.end(), [&](const counted_face& a, const counted_face& b) {
    return ranks_before(a, b, key);
  });
}

void rank_faces(std::vector<forms::html_face>& faces, std::string_view key) {
  std::stable_sort(faces.begin(), faces.end(),
                   [&](const forms::html_face& a, const forms::html_face& b) {
                     return ranks_before(a.result, b.result, key);
                   });
}

std::string rank_line(const counted_face& face, std::string_view key) {
  const auto standing = standing_in(face, key);
  std::string file = face.file;
  if (face.face_count > 1) file += ", face " + std::to_string(face.index);
  const auto percent =
      forms::coverage_bar(standing.entries - standing.missing, standing.entries, 0);
  return forms::padded_left(std::to_string(standing.count) + "/" + std::to_string(standing.size),
                            13) +
         percent + forms::padded_left(std::to_string(standing.missing), 8) + " missing  " +
         forms::terminal_text(face.name.empty() ? "(no name)" : face.name) + "  (" +
         forms::terminal_text(file) + ")\n";
}

}  // namespace korvasto::cli
