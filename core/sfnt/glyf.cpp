#include "core/sfnt/glyf.h"

#include <algorithm>

#include "core/sfnt/big_endian.h"
#include "core/sfnt/head.h"
#include "core/sfnt/loca.h"

namespace korvasto {
namespace {

// The shortest glyph that can draw: a header of 10 bytes, then for one
// contour its last point (2), an instruction length (2) and one flag that
// gives both coordinates as the same as before (1). A composite's
// component takes 6 at least. A shorter glyph (its header of 0 contours
// alone, say) draws nothing, as WOFF2 says of it by its contour count.
constexpr std::uint32_t smallest_drawing = 15;

glyph_emptiness from_loca(const sfnt_face& face, std::uint32_t glyph_count) {
  const auto head = read_head(face);
  if (!head) return {"its 'head' table is missing or cut short", {}};
  const auto loca = read_loca(face, *head, glyph_count);
  if (!loca) return {"it has a 'glyf' table but no 'loca'", {}};
  const std::size_t width = loca->width;
  const std::size_t entries = loca->entries();
  glyph_emptiness out;
  const auto* at = loca->bytes.data();
  const std::size_t have = std::min<std::size_t>(glyph_count, entries > 0 ? entries - 1 : 0);
  const auto scan = [&]<std::size_t bytes>() {
    // Half offsets for 2-byte entries: a glyph is too short to draw when it
    // is 7 halves long at most.
    constexpr std::uint32_t too_short = bytes == 4 ? smallest_drawing : smallest_drawing / 2 + 1;
    const auto entry = [&](std::size_t n) {
      std::uint32_t value = 0;
      for (std::size_t k = 0; k < bytes; ++k) value = value << 8 | at[n * bytes + k];
      return value;
    };
    // A following offset below this one wraps to a large length: a broken
    // entry, taken as drawing.
    const auto empty = [&](std::size_t g) { return entry(g + 1) - entry(g) < too_short; };
    // Blocks of glyphs with none empty, nearly all of them, are passed over
    // by a test the compiler makes a few vector instructions.
    constexpr std::size_t block = 16;
    std::size_t g = 1;
    for (; g + block <= have; g += block) {
      bool any = false;
      for (std::size_t k = 0; k < block; ++k) any |= empty(g + k);
      if (!any) continue;
      for (std::size_t k = 0; k < block; ++k) {
        if (empty(g + k)) out.empty.push_back(static_cast<std::uint32_t>(g + k));
      }
    }
    for (; g < have; ++g) {
      if (empty(g)) out.empty.push_back(static_cast<std::uint32_t>(g));
    }
  };
  if (width == 4) {
    scan.operator()<4>();
  } else {
    scan.operator()<2>();
  }
  // Glyphs past the end of 'loca' have no outline at all.
  for (auto g = static_cast<std::uint32_t>(std::max<std::size_t>(have, 1)); g < glyph_count; ++g) {
    out.empty.push_back(g);
  }
  return out;
}

// A WOFF2 file's transformed 'glyf': after a header of 36 bytes, each
// glyph's number of contours, 0 for an empty glyph.
glyph_emptiness from_woff2_glyf(const sfnt_face& face, std::uint32_t glyph_count) {
  constexpr std::uint64_t contours = 36;
  const auto header = face.part("glyf", 0, contours, true);
  const std::uint32_t stored = header ? be16(*header, 4) : 0;
  const auto glyf = face.part("glyf", 0, contours + 2 * std::uint64_t{stored}, true);
  if (!glyf || !holds(*glyf, contours, 2 * std::uint64_t{stored})) {
    return {"its WOFF2 'glyf' table is cut short", {}};
  }
  glyph_emptiness out;
  for (std::uint32_t g = 1; g < glyph_count; ++g) {
    if (g >= stored || be16(*glyf, contours + 2 * std::uint64_t{g}) == 0) out.empty.push_back(g);
  }
  return out;
}

}  // namespace

glyph_emptiness empty_truetype_glyphs(const sfnt_face& face, std::uint32_t glyph_count) {
  // WOFF2 keeps no 'loca' when it transforms 'glyf'.
  if (face.transformed("loca")) return from_woff2_glyf(face, glyph_count);
  return from_loca(face, glyph_count);
}

}  // namespace korvasto
