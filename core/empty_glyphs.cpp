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
#include "core/sfnt/cff.h"
#include "core/sfnt/cmap.h"
#include "core/sfnt/cmap_records.h"
#include "core/sfnt/glyf.h"

namespace korvasto {
namespace {

constexpr std::uint64_t cff_work_per_byte = 16;
constexpr std::uint64_t cff_work_floor = std::uint64_t{1} << 22;

glyph_emptiness from_cff(const std::vector<std::uint8_t>& table, bool cff2,
                         std::uint32_t glyph_count) {
  const auto glyphs = cff_glyphs::read(table, cff2);
  if (!glyphs)
    return {std::string("its '") + (cff2 ? "CFF2" : "CFF ") + "' table cannot be read", {}};
  // Real charstrings draw within tens of operators, read once; subroutines
  // can make a short table cost far more, so the whole is bounded by its
  // bytes.
  std::uint64_t work_left = cff_work_floor + cff_work_per_byte * table.size();
  glyph_emptiness out;
  for (std::uint32_t g = 1; g < glyph_count; ++g) {
    if (glyphs->ink(g, work_left) == glyph_ink::nothing) out.empty.push_back(g);
  }
  if (work_left == 0) {
    return {std::string("its '") + (cff2 ? "CFF2" : "CFF ") +
                "' charstrings take far more work to read than their bytes hold",
            {}};
  }
  return out;
}

glyph_emptiness empty_glyphs(const sfnt_face& face, std::uint32_t glyph_count,
                             bool read_charstrings) {
  for (const auto colour : {"COLR", "SVG ", "CBDT", "sbix"}) {
    if (face.has(colour)) return {"the font has colour glyphs", {}};
  }
  if (!read_charstrings && (face.has("CFF2") || face.has("CFF "))) {
    return {"its outlines are CFF, whose glyphs --check-cff reads", {}};
  }
  if (face.has("CFF2")) {
    if (const auto cff = face.table("CFF2")) return from_cff(*cff, true, glyph_count);
  }
  if (face.has("CFF ")) {
    if (const auto cff = face.table("CFF ")) return from_cff(*cff, false, glyph_count);
  }
  if (face.has("glyf")) return empty_truetype_glyphs(face, glyph_count);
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

empty_chars find_empty_chars(const font_char_list& font, bool read_charstrings) {
  const auto glyph_count = font.glyph_count();
  auto glyphs = empty_glyphs(font.face(), glyph_count, read_charstrings);
  if (!glyphs.not_checked.empty()) return {std::move(glyphs.not_checked), {}};
  if (glyphs.empty.empty()) return {};
  const auto cmap = font.cmap();
  const auto& records = font.cmap_records();
  const auto chosen = glyph_subtable(records, font.sound_records());
  if (!chosen) return {};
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
  if (!complete || spent) {
    return {"its 'cmap' table maps far more characters than its bytes hold, over and over", {}};
  }
  empty_chars out;
  found.for_each(0, last_row_code, [&](char_code code) {
    if (!is_white_space(code) && !is_ignorable(code)) out.codes.push_back(code);
  });
  return out;
}

}  // namespace korvasto
