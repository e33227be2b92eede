#include "core/sfnt/glyf.h"

#include <algorithm>
#include <cstring>

#include "core/sfnt/big_endian.h"
#include "core/sfnt/head.h"
#include "core/sfnt/loca.h"

namespace korvasto {
namespace {

glyph_emptiness from_loca(const sfnt_face& face, std::uint32_t glyph_count) {
  const auto head = read_head(face);
  if (!head) return {"its 'head' table is missing or cut short", {}};
  const auto loca = read_loca(face, *head, glyph_count);
  if (!loca) return {"it has a 'glyf' table but no 'loca'", {}};
  const std::size_t width = loca->width;
  const std::size_t entries = loca->entries();
  glyph_emptiness out;
  // Equal neighbours, compared as bytes: a glyph's length is 0 exactly when
  // its offset and the next are the same.
  const auto* at = loca->bytes.data();
  const std::size_t have = std::min<std::size_t>(glyph_count, entries > 0 ? entries - 1 : 0);
  const auto scan = [&]<std::size_t bytes>() {
    const auto equal = [&](std::size_t g) {
      return std::memcmp(at + g * bytes, at + (g + 1) * bytes, bytes) == 0;
    };
    // Blocks of glyphs with none empty, nearly all of them, are passed over
    // by a test the compiler makes a few vector instructions: 60,000 glyphs
    // cost some 20 microseconds, not 50.
    constexpr std::size_t block = 16;
    std::size_t g = 1;
    for (; g + block <= have; g += block) {
      bool any = false;
      for (std::size_t k = 0; k < block; ++k) any |= equal(g + k);
      if (!any) continue;
      for (std::size_t k = 0; k < block; ++k) {
        if (equal(g + k)) out.empty.push_back(static_cast<std::uint32_t>(g + k));
      }
    }
    for (; g < have; ++g) {
      if (equal(g)) out.empty.push_back(static_cast<std::uint32_t>(g));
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
