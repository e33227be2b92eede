#include "core/sfnt/cmap_glyphs.h"

#include <algorithm>
#include <array>

#include "core/code_bits.h"
#include "core/sfnt/big_endian.h"

namespace korvasto {
namespace {

constexpr char_code last_code = code_bits::end - 1;

// Hands on codes one at a time, joining neighbours whose glyphs follow on.
class glyph_runs {
 public:
  glyph_runs(std::uint32_t glyph_count, const wanted_glyphs& wanted,
             const std::function<void(glyph_run)>& sink)
      : wanted_(wanted), glyph_count_(glyph_count), sink_(sink) {}
  void add(std::uint64_t code, std::uint32_t glyph) {
    if (code > last_code || glyph == 0 || glyph >= glyph_count_) return;
    const auto c = static_cast<char_code>(code);
    if (open_ && c == run_.last + 1 && glyph == run_.glyph + (c - run_.first)) {
      run_.last = c;
      return;
    }
    flush();
    run_ = {c, c, glyph, false};
    open_ = true;
  }
  // Codes `first` to `last` mapped to `glyph` onward (or all to `glyph`),
  // cut to the font's glyphs and the block codes.
  void add_range(std::uint64_t first, std::uint64_t last, std::uint64_t glyph, bool same) {
    flush();
    last = std::min<std::uint64_t>(last, last_code);
    if (first > last || glyph >= glyph_count_) return;
    if (glyph == 0) {
      if (same) return;
      ++first, ++glyph;  // the first code maps to the missing glyph
      if (first > last) return;
    }
    if (!same) last = std::min<std::uint64_t>(last, first + (glyph_count_ - 1 - glyph));
    hand_on({static_cast<char_code>(first), static_cast<char_code>(last),
             static_cast<std::uint32_t>(glyph), same});
  }
  void flush() {
    if (open_) hand_on(run_);
    open_ = false;
  }

 private:
  void hand_on(const glyph_run& run) {
    const auto last = run.same ? run.glyph : run.glyph + (run.last - run.first);
    if (wanted_.any(run.glyph, last)) sink_(run);
  }

  const wanted_glyphs& wanted_;
  std::uint32_t glyph_count_;
  const std::function<void(glyph_run)>& sink_;
  glyph_run run_{};
  bool open_ = false;
};

bool spend(std::uint64_t& lookups) {
  if (lookups == 0) return false;
  --lookups;
  return true;
}

bool format4(font_span s, glyph_runs& out, std::uint64_t& lookups) {
  const std::uint32_t segments = be16(s, 6) / 2;
  const std::uint64_t ends = 14, starts = ends + 2 * segments + 2, deltas = starts + 2 * segments,
                      range_offsets = deltas + 2 * segments;
  for (std::uint32_t i = 0; i < segments; ++i) {
    const auto end = be16(s, ends + 2 * i), start = be16(s, starts + 2 * i);
    const auto delta = be16(s, deltas + 2 * i);
    const auto at = range_offsets + 2 * i;
    const auto range_offset = be16(s, at);
    if (start > end) continue;
    if (range_offset == 0) {
      // Glyphs follow on modulo 65,536: split where they wrap.
      const std::uint32_t first_glyph = (start + delta) & 0xFFFF;
      const std::uint32_t wrap_code = start + (0x10000 - first_glyph);
      if (wrap_code > end) {
        out.add_range(start, end, first_glyph, false);
      } else {
        if (wrap_code > start) out.add_range(start, wrap_code - 1, first_glyph, false);
        out.add_range(wrap_code, end, 0, false);
      }
      continue;
    }
    for (std::uint32_t code = start; code <= end; ++code) {
      if (!spend(lookups)) return false;
      const auto place = at + range_offset + 2 * std::uint64_t{code - start};
      if (!holds(s, place, 2)) break;
      const auto glyph = be16(s, place);
      if (glyph != 0) out.add(code, (glyph + delta) & 0xFFFF);
    }
  }
  return true;
}

// The groups are checked against the wanted glyphs as they are read, so that
// the tens of thousands of a large font cost a few reads each.
bool groups(font_span s, bool same, const wanted_glyphs& wanted, glyph_runs& out) {
  const std::uint64_t stored = s.size() < 16 ? 0 : (s.size() - 16) / 12;
  const auto count = std::min<std::uint64_t>(be32(s, 12), stored);
  for (std::uint64_t i = 0, at = 16; i < count; ++i, at += 12) {
    const auto first = be32(s, at), last = be32(s, at + 4), glyph = be32(s, at + 8);
    if (first > last) continue;
    const auto glyph_last = same ? glyph : glyph + std::min<std::uint32_t>(last - first, 0xFFFF);
    if (glyph > 0xFFFF || !wanted.any(glyph, glyph_last)) continue;
    out.add_range(first, last, glyph, same);
  }
  return true;
}

bool glyph_array(font_span s, std::uint64_t first_code, std::uint64_t count, std::uint64_t at,
                 unsigned width, glyph_runs& out) {
  for (std::uint64_t i = 0; i < count && holds(s, at + width * i, width); ++i) {
    out.add(first_code + i, width == 1 ? s[at + i] : be16(s, at + 2 * i));
  }
  return true;
}

}  // namespace

wanted_glyphs::wanted_glyphs(const std::vector<std::uint32_t>& glyphs) {
  for (const auto g : glyphs) {
    if (g / 64 >= bits_.size()) bits_.resize(g / 64 + 1);
    bits_[g / 64] |= std::uint64_t{1} << (g % 64);
  }
}

std::optional<std::size_t> glyph_subtable(const std::vector<cmap_record>& records,
                                          const std::vector<bool>& sound) {
  constexpr std::array<std::uint16_t, 6> preferred{12, 13, 4, 10, 6, 0};
  for (const auto format : preferred) {
    for (std::size_t i = 0; i < records.size() && i < sound.size(); ++i) {
      if (sound[i] && holds_unicode(records[i]) && records[i].format == format) return i;
    }
  }
  return std::nullopt;
}

bool map_glyphs(std::span<const std::uint8_t> table, std::uint32_t offset,
                std::uint32_t glyph_count, const wanted_glyphs& wanted, std::uint64_t& lookups,
                const std::function<void(glyph_run)>& sink) {
  if (offset >= table.size() || wanted.empty()) return true;
  const auto s = table.subspan(offset);
  glyph_runs out(glyph_count, wanted, sink);
  bool complete = true;
  switch (be16(s, 0)) {
    case 0:
      complete = glyph_array(s, 0, 256, 6, 1, out);
      break;
    case 4:
      complete = format4(s, out, lookups);
      break;
    case 6:
      complete = glyph_array(s, be16(s, 6), be16(s, 8), 10, 2, out);
      break;
    case 10:
      complete = glyph_array(s, be32(s, 12), be32(s, 16), 20, 2, out);
      break;
    case 12:
    case 13:
      complete = groups(s, be16(s, 0) == 13, wanted, out);
      break;
    default:
      break;
  }
  out.flush();
  return complete;
}

}  // namespace korvasto
