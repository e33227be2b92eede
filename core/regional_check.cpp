#include "core/regional_check.h"

#include <algorithm>
#include <array>
#include <map>
#include <utility>

#include "core/code_bits.h"
#include "core/file_error.h"
#include "core/get_char.h"
#include "core/sfnt/cmap.h"
#include "core/sfnt/gsub.h"
#include "core/sfnt/sfnt_face.h"

namespace korvasto {
namespace {

struct region_word {
  std::string_view word;
  std::string_view region;
  std::string_view language_system;
};

constexpr std::array<region_word, 7> region_words{{
    {"JP", "JP", "JAN "},
    {"KR", "KR", "KOR "},
    {"K", "KR", "KOR "},
    {"SC", "SC", "ZHS "},
    {"TC", "TC", "ZHT "},
    {"HK", "HK", "ZHH "},
    {"HC", "HK", "ZHH "},
}};

// Every code the face maps, with its glyph, ascending by code.
std::vector<std::pair<char_code, std::uint32_t>> glyph_map(const font_char_list& face) {
  std::vector<std::pair<char_code, std::uint32_t>> out;
  const auto record = glyph_subtable(face.cmap_records(), face.sound_records());
  if (!record || face.glyph_count() == 0) return out;
  std::vector<std::uint32_t> all(face.glyph_count());
  for (std::uint32_t g = 0; g < all.size(); ++g) all[g] = g;
  const wanted_glyphs wanted(all);
  decode_limits limits{face.glyph_count(), face.lookup_budget(), code_bits::end - 1};
  map_glyphs(face.cmap(), face.cmap_records()[*record].offset, limits, wanted, [&](glyph_run run) {
    for (auto code = run.first;; ++code) {
      out.emplace_back(code, run.same ? run.glyph : run.glyph + (code - run.first));
      if (code == run.last) break;
    }
  });
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end(),
                        [](const auto& a, const auto& b) { return a.first == b.first; }),
            out.end());
  return out;
}

// The family name the face's name begins with, and the rest as its style:
// "Noto Sans CJK JP" and "Regular".
std::pair<std::string, std::string> family_and_style(const font_char_list& face) {
  const auto name = face.face_name();
  const auto families = face.family_names();
  for (const auto& family : families) {
    if (!family.empty() && name.starts_with(family) &&
        (name.size() == family.size() || name[family.size()] == ' ')) {
      const auto style = name.size() > family.size() ? name.substr(family.size() + 1) : "";
      return {family, style};
    }
  }
  return {families.empty() ? name : families.front(), ""};
}

}  // namespace

face_region region_of_family(std::string_view family) {
  while (!family.empty() && family.back() == ' ') family.remove_suffix(1);
  const auto space = family.rfind(' ');
  if (space != std::string_view::npos) {
    const auto word = family.substr(space + 1);
    for (const auto& known : region_words) {
      if (word == known.word) {
        return {std::string(known.region), std::string(known.language_system),
                std::string(family.substr(0, space))};
      }
    }
  }
  if (family.starts_with("Source Han ")) return {"JP", "JAN ", std::string(family)};
  return {};
}

std::vector<regional_face> check_regions(const std::vector<font_char_list>& faces) {
  std::vector<regional_face> out(faces.size());
  std::vector<face_region> regions(faces.size());
  std::vector<std::string> glyph_sets(faces.size());
  for (std::size_t i = 0; i < faces.size(); ++i) {
    out[i].index = static_cast<long>(i);
    out[i].name = faces[i].face_name();
    const auto [family, style] = family_and_style(faces[i]);
    regions[i] = region_of_family(family);
    out[i].region = regions[i].region;
    glyph_sets[i] = regions[i].family_base + '\n' + style;
  }
  // Glyph set -> region -> the first face of it, which stands for the
  // region: at most five a glyph set, so that a collection of many faces
  // costs no pairing of each with each.
  std::map<std::string, std::map<std::string, std::size_t>> region_faces;
  for (std::size_t i = 0; i < faces.size(); ++i) {
    if (!regions[i].region.empty()) region_faces[glyph_sets[i]].try_emplace(regions[i].region, i);
  }
  for (std::size_t i = 0; i < faces.size(); ++i) {
    if (regions[i].region.empty()) continue;
    std::optional<gsub_table> gsub;
    const auto bytes = faces[i].table("GSUB");
    if (bytes) {
      gsub.emplace(*bytes);
      if (!gsub->fault().empty()) {
        throw faces[i].face().error("its 'GSUB' table is not sound: " + gsub->fault());
      }
    }
    std::vector<std::uint32_t> now(faces[i].glyph_count(), 0);
    // The region's face's map is read again for each face it is paired
    // with, not kept: a collection of many faces would hold them all.
    const auto own = glyph_map(faces[i]);
    for (const auto& [region, j] : region_faces[glyph_sets[i]]) {
      if (region == regions[i].region) continue;
      regional_pair pair{regions[j].region, static_cast<long>(j), {}};
      glyph_substitution changes;
      if (gsub) {
        const auto systems = gsub->language_systems();
        const bool has =
            std::find(systems.begin(), systems.end(), regions[j].language_system) != systems.end();
        changes = gsub->feature("locl", has ? regions[j].language_system : std::string());
        for (const auto& note : changes.notes) {
          if (std::find(out[i].notes.begin(), out[i].notes.end(), note) == out[i].notes.end()) {
            out[i].notes.push_back(note);
          }
        }
      }
      for (const auto& [from, to] : changes.changes) {
        if (from < now.size()) now[from] = to + 1;  // 0: unchanged
      }
      const auto theirs = glyph_map(faces[j]);
      auto at = theirs.begin();
      for (const auto& [code, glyph] : own) {
        while (at != theirs.end() && at->first < code) ++at;
        const auto regional = glyph < now.size() && now[glyph] != 0 ? now[glyph] - 1 : glyph;
        const auto region_default = at != theirs.end() && at->first == code ? at->second : 0;
        if (regional != region_default)
          pair.differences.push_back({code, regional, region_default});
      }
      for (const auto& [from, to] : changes.changes) {
        if (from < now.size()) now[from] = 0;
      }
      out[i].pairs.push_back(std::move(pair));
    }
    std::sort(out[i].pairs.begin(), out[i].pairs.end(),
              [](const regional_pair& a, const regional_pair& b) { return a.face < b.face; });
  }
  return out;
}

}  // namespace korvasto
