#include "core/face_sequences.h"

#include <algorithm>
#include <map>

#include "core/code_bits.h"
#include "core/get_char.h"
#include "core/sfnt/sfnt_face.h"

namespace korvasto {
namespace {

code_bits bits_of(const std::vector<code_run>& runs) {
  code_bits bits;
  for (const auto& run : runs) bits.set(run.first, run.last);
  return bits;
}

}  // namespace

bool has_sequences(const font_char_list& face) {
  return sequence_subtable(face.cmap_records()).has_value();
}

face_sequences count_face_sequences(const font_char_list& face, const code_bits& mapped,
                                    const character_lists& lists) {
  face_sequences out;
  const auto record = sequence_subtable(face.cmap_records());
  if (!record) return out;
  out.present = true;
  const auto offset = face.cmap_records()[*record].offset;
  if (auto fault = sequences_fault(face.cmap(), offset)) {
    out.not_read = std::move(*fault);
    return out;
  }
  // Level j holds the characters with more than j sequences. A row's
  // sequences are its characters with any plus, for each bit t, 2^t times
  // those whose number of sequences less one has bit t: at most nine
  // counts of codes (256 selectors), made as every row's count is, with no
  // sort of the sequences (14,787 in Noto Sans CJK JP, 15 levels, five
  // counts).
  std::vector<code_bits> levels(1);
  std::map<char_code, code_bits> seen;  // A pair given twice counts once.
  code_bits* of_selector = nullptr;
  char_code selector = 0;
  walk_variation_sequences(face.cmap(), offset, face.glyph_count(), code_bits::end - 1,
                           [&](const variation_sequence& sequence) {
                             if (sequence.glyph || mapped.test(sequence.base)) {
                               const auto compat =
                                   compat_variant_index(sequence.base, sequence.selector);
                               if (compat) out.compat.set(*compat);
                             }
                             if (!mapped.test(sequence.base)) return;
                             if (!of_selector || selector != sequence.selector) {
                               selector = sequence.selector;
                               of_selector = &seen[selector];
                             }
                             if (!of_selector->add(sequence.base)) return;
                             ++out.total;
                             for (auto& level : levels) {
                               if (level.add(sequence.base)) return;
                             }
                             levels.emplace_back().add(sequence.base);
                           });
  out.chars = count_char(levels[0], lists);
  out.bases = levels[0].size();
  out.sequences = out.chars;
  std::vector<code_bits> bits_of_more;  // bit t of the number less one
  for (std::size_t j = 1; j < levels.size(); ++j) {
    const auto more = static_cast<std::size_t>(j);  // those with exactly j + 1 sequences
    const auto* next = j + 1 < levels.size() ? &levels[j + 1] : nullptr;
    for (auto code = levels[j].next(0, true); code < code_bits::end;
         code = levels[j].next(code + 1, true)) {
      if (next && next->test(code)) continue;
      for (std::size_t t = 0; more >> t != 0; ++t) {
        if (t == bits_of_more.size()) bits_of_more.emplace_back();
        if (more >> t & 1) bits_of_more[t].add(code);
      }
    }
  }
  for (std::size_t t = 0; t < bits_of_more.size(); ++t) {
    const auto more = count_char(bits_of_more[t], lists);
    for (std::size_t r = 0; r < set_row_total; ++r) {
      out.sequences.cjk_char_count[r].second += more.cjk_char_count[r].second << t;
    }
    for (std::size_t r = 0; r < block_row_total; ++r) {
      out.sequences.unicode_char_count[r].second += more.unicode_char_count[r].second << t;
    }
  }
  return out;
}

std::vector<variation_sequence> covered_sequences(const font_char_list& face,
                                                  const std::vector<code_run>& covered) {
  const auto record = sequence_subtable(face.cmap_records());
  if (!record) return {};
  auto read = read_variation_sequences(face.cmap(), face.cmap_records()[*record].offset,
                                       face.glyph_count(), code_bits::end - 1);
  if (!read.not_read.empty()) {
    throw face.face().error(
        "its variation sequences cannot be read: the 'cmap' subtable of "
        "format 14 is not sound: " +
        read.not_read);
  }
  const auto mapped = bits_of(covered);
  std::erase_if(read.sequences, [&](const auto& s) { return !mapped.test(s.base); });
  return std::move(read.sequences);
}

}  // namespace korvasto
