#include "core/face_regional.h"

#include <algorithm>

#include "core/code_bits.h"
#include "core/file_error.h"
#include "core/get_char.h"
#include "core/sfnt/cmap.h"
#include "core/sfnt/gsub.h"
#include "core/sfnt/sfnt_face.h"

namespace korvasto {
namespace {

std::string trimmed(std::string_view tag) {
  while (!tag.empty() && tag.back() == ' ') tag.remove_suffix(1);
  return std::string(tag);
}

// The face's characters whose default glyph one of `changes` alters, with
// that glyph, ascending by character: one walk of the 'cmap' for every
// language system, each glyph told wanted or not by one bit.
std::vector<std::pair<char_code, std::uint32_t>> changed_chars(
    const font_char_list& face, const std::vector<glyph_substitution>& changes) {
  std::vector<std::pair<char_code, std::uint32_t>> out;
  std::vector<std::uint32_t> sources;
  for (const auto& change : changes) {
    for (const auto& [from, to] : change.changes) sources.push_back(from);
  }
  const auto record = glyph_subtable(face.cmap_records(), face.sound_records());
  if (sources.empty() || !record) return out;
  const wanted_glyphs wanted(sources);
  decode_limits limits{face.glyph_count(), face.lookup_budget(), code_bits::end - 1};
  map_glyphs(face.cmap(), face.cmap_records()[*record].offset, limits, wanted, [&](glyph_run run) {
    for (auto code = run.first;; ++code) {
      const auto glyph = run.same ? run.glyph : run.glyph + (code - run.first);
      if (wanted.any(glyph, glyph)) out.emplace_back(code, glyph);
      if (code == run.last) break;
    }
  });
  if (!std::is_sorted(out.begin(), out.end())) {
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end(),
                          [](const auto& a, const auto& b) { return a.first == b.first; }),
              out.end());
  }
  return out;
}

// Calls `visit(code, default glyph, regional glyph)` for each of `chars`
// that `change` alters, through a table of every glyph, so that a face's
// thousands of changed characters cost no search each.
template <typename Visit>
void for_each_changed(const std::vector<std::pair<char_code, std::uint32_t>>& chars,
                      const glyph_substitution& change, std::vector<std::uint32_t>& now,
                      Visit visit) {
  for (const auto& [from, to] : change.changes) {
    if (from >= now.size()) now.resize(from + 1);
    now[from] = to + 1;  // 0: unchanged
  }
  for (const auto& [code, glyph] : chars) {
    if (glyph < now.size() && now[glyph] != 0) visit(code, glyph, now[glyph] - 1);
  }
  for (const auto& [from, to] : change.changes) now[from] = 0;
}

}  // namespace

std::vector<regional_glyph> regional_glyphs(const font_char_list& face, std::string_view tag,
                                            std::vector<std::string>& notes) {
  const auto bytes = face.table("GSUB");
  if (!bytes) throw face.face().error("has no 'GSUB' table, so no regional forms");
  const gsub_table gsub(*bytes);
  if (!gsub.fault().empty()) {
    throw face.face().error("its 'GSUB' table is not sound: " + gsub.fault());
  }
  const auto systems = gsub.language_systems();
  std::string wanted(tag);
  const auto has = [&](const std::string& t) {
    return std::find(systems.begin(), systems.end(), t) != systems.end();
  };
  if (wanted == "ZHTM" && !has(wanted)) wanted = "ZHH ";
  const auto changes = gsub.feature("locl", has(wanted) ? wanted : std::string());
  notes = changes.notes;
  if (gsub.has_feature_variations()) notes.push_back("its FeatureVariations are not followed");
  std::vector<regional_glyph> out;
  if (!has(wanted)) {
    notes.push_back("the font has no language system " + trimmed(wanted) + " under script '" +
                    (gsub.script().empty() ? std::string("hani") : gsub.script()) +
                    "', so every character keeps its default glyph");
    return out;
  }
  std::vector<std::uint32_t> now(face.glyph_count(), 0);
  for_each_changed(changed_chars(face, {changes}), changes, now,
                   [&](char_code code, std::uint32_t from, std::uint32_t to) {
                     out.push_back({code, from, to});
                   });
  return out;
}

}  // namespace korvasto
