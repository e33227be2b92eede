#include "core/face_vertical.h"

#include <algorithm>
#include <optional>

#include "core/file_error.h"
#include "core/get_char.h"
#include "core/sfnt/cmap.h"
#include "core/sfnt/gsub.h"
#include "core/vertical_orientation.h"

namespace korvasto {

vertical_forms read_vertical_forms(const font_char_list& face, const code_bits& mapped) {
  vertical_forms out;
  out.vhea = face.has_table("vhea");
  out.vmtx = face.has_table("vmtx");
  // The codes 'vert' changes, among the marked ones.
  code_bits changed;
  if (face.has_table("GSUB")) {
    std::optional<std::vector<std::uint8_t>> bytes;
    try {
      bytes = face.table("GSUB");
    } catch (const file_error& e) {
      face.check_unchanged();
      out.not_read = e.reason();
    }
    if (bytes) {
      const gsub_table gsub(*bytes);
      if (!gsub.fault().empty()) out.not_read = gsub.fault();
      out.vert = gsub.has_feature("vert");
      out.vrt2 = gsub.has_feature("vrt2");
      if (out.vert) {
        const auto vert = gsub.feature("vert", "");
        out.notes = vert.notes;
        if (gsub.has_feature_variations()) {
          out.notes.push_back("its FeatureVariations are not followed");
        }
        std::vector<std::uint32_t> sources;
        for (const auto& [from, to] : vert.changes) sources.push_back(from);
        const auto record = glyph_subtable(face.cmap_records(), face.sound_records());
        if (record && !sources.empty()) {
          const wanted_glyphs wanted(sources);
          decode_limits limits{face.glyph_count(), face.lookup_budget(), code_bits::end - 1};
          map_glyphs(face.cmap(), face.cmap_records()[*record].offset, limits, wanted,
                     [&](glyph_run run) {
                       for (auto code = run.first;; ++code) {
                         const auto glyph = run.same ? run.glyph : run.glyph + (code - run.first);
                         if (vert.apply(glyph) != glyph) changed.add(code);
                         if (code == run.last) break;
                       }
                     });
        }
      }
    }
  }
  for (const auto& range : transformed_in_vertical) {
    for (auto code = range.first; code <= range.last; ++code) {
      if (!mapped.test(code)) continue;
      ++(range.upright ? out.upright : out.rotated);
      if (!changed.test(code))
        (range.upright ? out.upright_left : out.rotated_left).push_back(code);
    }
  }
  return out;
}

}  // namespace korvasto
