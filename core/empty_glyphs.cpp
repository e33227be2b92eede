#include "core/empty_glyphs.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <stdexcept>

#include "core/code_bits.h"
#include "core/file_error.h"
#include "core/global_var.h"
#include "core/missing_char.h"
#include "core/sfnt/big_endian.h"
#include "core/sfnt/cff_empty.h"
#include "core/sfnt/cmap.h"
#include "core/sfnt/cmap_records.h"
#include "core/sfnt/glyf.h"

namespace korvasto {
namespace {

const std::string too_many_lookups =
    "its 'cmap' table maps far more characters than its bytes hold, over and over";

// The glyphs the face's characters map to, ascending: with CFF outlines
// only they are run, not every glyph of the font. Nothing when the 'cmap'
// makes more look-ups than its bytes allow.
std::optional<std::vector<std::uint32_t>> mapped_glyphs(const font_char_list& font,
                                                        std::size_t chosen) {
  const auto glyph_count = font.glyph_count();
  std::vector<std::uint32_t> all(glyph_count > 1 ? glyph_count - 1 : 0);
  for (std::uint32_t g = 1; g < glyph_count; ++g) all[g - 1] = g;
  std::vector<bool> mapped(glyph_count, false);
  decode_limits limits{glyph_count, font.lookup_budget(), last_row_code};
  const bool complete = map_glyphs(font.cmap(), font.cmap_records()[chosen].offset, limits,
                                   wanted_glyphs(all), [&](glyph_run run) {
                                     const auto last =
                                         run.same ? run.glyph : run.glyph + (run.last - run.first);
                                     for (auto g = run.glyph; g <= last && g < glyph_count; ++g) {
                                       mapped[g] = true;
                                     }
                                   });
  if (!complete) return std::nullopt;
  std::vector<std::uint32_t> out;
  for (std::uint32_t g = 1; g < glyph_count; ++g) {
    if (mapped[g]) out.push_back(g);
  }
  return out;
}

glyph_emptiness empty_glyphs(const font_char_list& font, std::optional<std::size_t> chosen) {
  const auto& face = font.face();
  for (const auto colour : {"COLR", "SVG ", "CBDT", "sbix"}) {
    if (face.has(colour)) return {"the font has colour glyphs", {}};
  }
  for (const bool cff2 : {true, false}) {
    if (!face.place(cff2 ? "CFF2" : "CFF ")) continue;
    if (!chosen) return {};  // no character has a glyph
    const auto glyphs = mapped_glyphs(font, *chosen);
    if (!glyphs) return {too_many_lookups, {}};
    return empty_cff_glyphs(face, cff2, *glyphs);
  }
  if (face.has("glyf")) return empty_truetype_glyphs(face, font.glyph_count());
  return {"the font has no outlines (bitmap glyphs only, or none)", {}};
}

}  // namespace

bool is_white_space(char_code code) {
  static constexpr std::array<char_code, 9> singles{0x0020, 0x0085, 0x00A0, 0x1680, 0x2028,
                                                    0x2029, 0x202F, 0x205F, 0x3000};
  if ((code >= 0x0009 && code <= 0x000D) || (code >= 0x2000 && code <= 0x200A)) return true;
  return std::find(singles.begin(), singles.end(), code) != singles.end();
}

bool is_ignorable(char_code code) {
  static constexpr std::array<code_run, 17> ranges{{{0x00AD, 0x00AD},
                                                    {0x034F, 0x034F},
                                                    {0x061C, 0x061C},
                                                    {0x115F, 0x1160},
                                                    {0x17B4, 0x17B5},
                                                    {0x180B, 0x180F},
                                                    {0x200B, 0x200F},
                                                    {0x202A, 0x202E},
                                                    {0x2060, 0x206F},
                                                    {0x3164, 0x3164},
                                                    {0xFE00, 0xFE0F},
                                                    {0xFEFF, 0xFEFF},
                                                    {0xFFA0, 0xFFA0},
                                                    {0xFFF0, 0xFFF8},
                                                    {0x1BCA0, 0x1BCA3},
                                                    {0x1D173, 0x1D17A},
                                                    {0xE0000, 0xE0FFF}}};
  return std::any_of(ranges.begin(), ranges.end(),
                     [&](const code_run& r) { return code >= r.first && code <= r.last; });
}

empty_chars find_empty_chars(const font_char_list& font) {
  const auto glyph_count = font.glyph_count();
  const auto cmap = font.cmap();
  const auto& records = font.cmap_records();
  const auto chosen = glyph_subtable(records, font.sound_records());
  auto glyphs = empty_glyphs(font, chosen);
  if (!glyphs.not_checked.empty()) return {std::move(glyphs.not_checked), {}};
  if (glyphs.empty.empty() || !chosen) return {};
  code_bits found;
  // As the counter: the codes handed on for empty glyphs are bounded too.
  decode_limits limits{glyph_count, font.lookup_budget(), code_bits::end - 1};
  bool spent = false;
  const auto add = [&](char_code code) {
    if (limits.lookups_left == 0) {
      spent = true;
      return;
    }
    --limits.lookups_left;
    found.add(code);
  };
  const wanted_glyphs wanted(glyphs.empty);
  const bool complete =
      map_glyphs(cmap, records[*chosen].offset, limits, wanted, [&](glyph_run run) {
        if (run.same) {
          for (auto code = run.first;; ++code) {
            add(code);
            if (code == run.last || spent) break;
          }
          return;
        }
        // Only the empty glyphs among the run's are visited.
        const auto last_glyph = run.glyph + (run.last - run.first);
        for (auto g = std::lower_bound(glyphs.empty.begin(), glyphs.empty.end(), run.glyph);
             g != glyphs.empty.end() && *g <= last_glyph && !spent; ++g) {
          add(run.first + (*g - run.glyph));
        }
      });
  if (!complete || spent) return {too_many_lookups, {}};
  empty_chars out;
  found.for_each(0, last_row_code, [&](char_code code) {
    if (!is_white_space(code) && !is_ignorable(code)) out.codes.push_back(code);
  });
  return out;
}

}  // namespace korvasto
