#include "core/face_sequences.h"

#include <algorithm>
#include <map>

#include "core/code_bits.h"
#include "core/get_char.h"

namespace korvasto {

bool has_sequences(const font_char_list& face) {
  return sequence_subtable(face.cmap_records()).has_value();
}

face_sequences read_face_sequences(const font_char_list& face, const std::vector<code_run>& covered,
                                   const character_lists& lists) {
  face_sequences out;
  const auto record = sequence_subtable(face.cmap_records());
  if (!record) return out;
  out.present = true;
  auto read = read_variation_sequences(face.cmap(), face.cmap_records()[*record].offset,
                                       face.glyph_count(), code_bits::end - 1);
  out.not_read = std::move(read.not_read);
  const auto is_covered = [&](char_code code) {
    const auto run = std::upper_bound(covered.begin(), covered.end(), code,
                                      [](char_code c, const code_run& r) { return c < r.first; });
    return run != covered.begin() && std::prev(run)->last >= code;
  };
  for (const auto& sequence : read.sequences) {
    if (is_covered(sequence.base)) out.list.push_back(sequence);
  }
  // The bases grouped by their number of sequences: a row's sequences are
  // then a few counts of codes, each weighed by its group's number, which
  // count_char makes as it makes every row's count.
  std::map<std::size_t, std::vector<char_code>> by_number;
  for (std::size_t i = 0; i < out.list.size();) {
    auto j = i;
    while (j < out.list.size() && out.list[j].base == out.list[i].base) ++j;
    by_number[j - i].push_back(out.list[i].base);
    i = j;
  }
  const auto count_of = [&](const std::vector<char_code>& bases) {
    return count_char(
        [&](const run_sink& sink) {
          for (const auto code : bases) sink({code, code});
        },
        lists);
  };
  std::vector<char_code> all;
  out.sequences = count_of(all);  // every row, at 0
  for (const auto& [number, bases] : by_number) {
    const auto counted = count_of(bases);
    for (std::size_t r = 0; r < set_row_total; ++r) {
      out.sequences.cjk_char_count[r].second += number * counted.cjk_char_count[r].second;
    }
    for (std::size_t r = 0; r < block_row_total; ++r) {
      out.sequences.unicode_char_count[r].second += number * counted.unicode_char_count[r].second;
    }
    all.insert(all.end(), bases.begin(), bases.end());
  }
  std::sort(all.begin(), all.end());
  out.chars = count_of(all);
  return out;
}

}  // namespace korvasto
