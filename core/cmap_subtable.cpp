#include "core/cmap_subtable.h"

#include <algorithm>
#include <array>
#include <functional>

namespace korvasto {
namespace {

// Big-endian reads. The subtable has been checked before it is decoded, so
// these never fall outside the table; they answer 0 if they ever did.
std::uint32_t u16(table_bytes table, std::uint64_t at) {
  if (at > table.size() || table.size() - at < 2) return 0;
  const auto* p = table.data() + at;
  return std::uint32_t{p[0]} << 8 | p[1];
}
std::uint32_t u32(table_bytes table, std::uint64_t at) {
  if (at > table.size() || table.size() - at < 4) return 0;
  const auto* p = table.data() + at;
  return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}
int s16(table_bytes table, std::uint64_t at) {
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(u16(table, at)));
}

constexpr char_code last_code = code_bits::end - 1;

// Codes that come one at a time, joined into runs as they come.
class run_builder {
 public:
  explicit run_builder(std::vector<code_run>& runs) : runs_(runs) {}
  void add(char_code code) {
    if (open_ && code == runs_.back().last + 1) {
      runs_.back().last = code;
    } else {
      runs_.push_back({code, code});
      open_ = true;
    }
  }

 private:
  std::vector<code_run>& runs_;
  bool open_ = false;
};

void add_run(std::vector<code_run>& runs, std::uint64_t first, std::uint64_t last) {
  last = std::min<std::uint64_t>(last, last_code);
  if (first <= last) runs.push_back({static_cast<char_code>(first), static_cast<char_code>(last)});
}

// Where the group formats put their runs: appended, or handed on as read.
struct append_runs {
  std::vector<code_run>& runs;
  void operator()(std::uint64_t first, std::uint64_t last) const { add_run(runs, first, last); }
};
struct hand_on_runs {
  const std::function<void(code_run)>& sink;
  void operator()(std::uint64_t first, std::uint64_t last) const {
    last = std::min<std::uint64_t>(last, last_code);
    if (first <= last) sink({static_cast<char_code>(first), static_cast<char_code>(last)});
  }
};

// Reads one glyph id from an array; false when the budget is spent.
bool spend(decode_limits& limits) {
  if (limits.lookups_left == 0) return false;
  --limits.lookups_left;
  return true;
}

bool covers(const decode_limits& limits, std::uint32_t glyph) {
  return glyph != 0 && glyph < limits.glyph_count;
}

// Sequential groups (formats 8 and 12) and many-to-one groups (format 13):
// 12 bytes each, start code, end code and glyph, in ascending order.
bool sound_groups(table_bytes table, std::uint64_t first, std::uint64_t groups) {
  std::uint32_t last = 0;
  for (std::uint64_t n = 0; n < groups; ++n) {
    const auto start = u32(table, first + 12 * n);
    const auto end = u32(table, first + 12 * n + 4);
    if (start > end || (n > 0 && start <= last)) return false;
    last = end;
  }
  return true;
}

bool sound_format0(table_bytes table, std::uint64_t at, std::uint64_t size) {
  const auto length = u16(table, at + 2);
  return at + 4 <= size && at + length <= size && length >= 262;
}

bool sound_format2(table_bytes table, std::uint64_t at, std::uint64_t size) {
  if (at + 4 > size) return false;
  const auto length = u16(table, at + 2);
  if (at + length > size || length < 6 + 512) return false;
  std::uint32_t subheaders = 0;
  for (int n = 0; n < 256; ++n) subheaders = std::max(subheaders, u16(table, at + 6 + 2 * n) >> 3);
  const auto glyph_ids = at + 518 + (std::uint64_t{subheaders} + 1) * 8;
  if (glyph_ids > size) return false;
  for (std::uint64_t n = 0; n <= subheaders; ++n) {
    const auto sub = at + 518 + 8 * n;
    const auto count = u16(table, sub + 2);
    const auto offset = u16(table, sub + 6);
    if (count == 0 || offset == 0) continue;
    const auto ids = sub + 6 + offset;
    if (ids < glyph_ids || ids + 2 * std::uint64_t{count} > at + length) return false;
  }
  return true;
}

// FreeType takes a format 4 subtable to run to the table's end whatever its
// length says, as many fonts get that field wrong.
bool sound_format4(table_bytes table, std::uint64_t at, std::uint64_t size) {
  if (at + 4 > size) return false;
  const auto length = size - at;
  const std::uint64_t segments = u16(table, at + 6) / 2;
  if (length < 16 || length < 16 + segments * 8) return false;
  const auto ends = at + 14, starts = at + 16 + 2 * segments, offsets = starts + 4 * segments;
  const auto glyph_ids = offsets + 2 * segments;
  for (std::uint64_t n = 0; n < segments; ++n) {
    const auto start = u16(table, starts + 2 * n);
    const auto end = u16(table, ends + 2 * n);
    const auto offset = u16(table, offsets + 2 * n);
    if (start > end) return false;
    // Many fonts leave every field but the codes of a last segment
    // 0xFFFF-0xFFFF wrong; its glyph is checked when it is read.
    const bool sloppy_last = n == segments - 1 && start == 0xFFFF && end == 0xFFFF;
    if (offset == 0xFFFF) {
      if (!sloppy_last) return false;
    } else if (offset != 0 && !sloppy_last) {
      const auto ids = offsets + 2 * n + offset;
      if (ids < glyph_ids || ids + 2 * (std::uint64_t{end} - start + 1) > size) return false;
    }
  }
  return true;
}

bool sound_format6(table_bytes table, std::uint64_t at, std::uint64_t size) {
  if (at + 10 > size) return false;
  const auto length = u16(table, at + 2);
  const auto count = u16(table, at + 8);
  return at + length <= size && length >= 10 + 2 * std::uint64_t{count};
}

bool sound_format8(table_bytes table, std::uint64_t at, std::uint64_t size) {
  if (at + 16 + 8192 > size) return false;
  const auto length = u32(table, at + 4);
  if (length > size - at || length < 8192 + 16) return false;
  const auto groups = u32(table, at + 8204);
  if (groups > (size - (at + 8208)) / 12) return false;
  return sound_groups(table, at + 8208, groups);
}

bool sound_format10(table_bytes table, std::uint64_t at, std::uint64_t size) {
  if (at + 20 > size) return false;
  const auto length = u32(table, at + 4);
  const auto count = u32(table, at + 16);
  return length <= size - at && length >= 20 && (length - 20) / 2 >= count;
}

bool sound_format12_or_13(table_bytes table, std::uint64_t at, std::uint64_t size) {
  if (at + 16 > size) return false;
  const auto length = u32(table, at + 4);
  const auto groups = u32(table, at + 12);
  if (length > size - at || length < 16 || (length - 16) / 12 < groups) return false;
  return sound_groups(table, at + 16, groups);
}

bool decode_format0(table_bytes table, std::uint64_t at, const code_bits& known,
                    decode_limits& limits, std::vector<code_run>& runs) {
  run_builder out(runs);
  for (char_code code = 0; code < 256; ++code) {
    if (known.test(code)) continue;
    if (!spend(limits)) return false;
    if (covers(limits, table[at + 6 + code])) out.add(code);
  }
  return true;
}

// Codes of one byte use subheader 0 when their key is 0; any other first byte
// leads a code of two, whose second byte its own subheader maps.
bool decode_format2(table_bytes table, std::uint64_t at, const code_bits& known,
                    decode_limits& limits, std::vector<code_run>& runs) {
  const auto keys = at + 6, subheaders = at + 518;
  run_builder out(runs);
  for (std::uint32_t high = 0; high < 256; ++high) {
    const auto key = high == 0 ? 0 : u16(table, keys + 2 * high) & ~7u;
    if (high != 0 && key == 0) continue;  // A code of one byte, not a first byte.
    const auto sub = subheaders + key;
    const auto first = u16(table, sub), count = u16(table, sub + 2);
    const auto delta = s16(table, sub + 4);
    const auto offset = u16(table, sub + 6);
    if (offset == 0) continue;
    for (std::uint32_t low = first; low < 256 && low - first < count; ++low) {
      const char_code code = high << 8 | low;
      // A first byte that leads codes of two is no code of one.
      if (high == 0 && u16(table, keys + 2 * low) != 0) continue;
      if (known.test(code)) continue;
      if (!spend(limits)) return false;
      const auto id = u16(table, sub + 6 + offset + 2 * (low - first));
      if (id != 0 && covers(limits, (id + static_cast<std::uint32_t>(delta)) & 0xFFFF)) {
        out.add(code);
      }
    }
  }
  return true;
}

bool decode_format4(table_bytes table, std::uint64_t at, const code_bits& known,
                    decode_limits& limits, std::vector<code_run>& runs) {
  const std::uint64_t size = table.size();
  const std::uint64_t segments = u16(table, at + 6) / 2;
  const auto ends = at + 14, starts = at + 16 + 2 * segments, deltas = starts + 2 * segments;
  const auto offsets = deltas + 2 * segments;
  // A glyph id is 16 bits, so no glyph past 0xFFFF can be the font's.
  const std::int64_t glyphs = std::min<std::uint32_t>(limits.glyph_count, 0x10000);
  for (std::uint64_t n = 0; n < segments; ++n) {
    const std::uint32_t start = u16(table, starts + 2 * n), end = u16(table, ends + 2 * n);
    const auto delta = s16(table, deltas + 2 * n);
    const auto offset = u16(table, offsets + 2 * n);
    if (offset == 0xFFFF) continue;  // The sloppy last segment: no glyph.
    if (offset == 0) {
      // Glyph (code + delta) mod 65536: below the wrap, after it, or before
      // a negative delta reaches 0, the glyphs ascend with the codes.
      for (const std::int64_t wrap : {-0x10000, 0, 0x10000}) {
        const auto first = std::max<std::int64_t>(start, 1 - delta + wrap);
        const auto last = std::min<std::int64_t>(end, glyphs - 1 - delta + wrap);
        if (first <= last)
          add_run(runs, static_cast<std::uint64_t>(first), static_cast<std::uint64_t>(last));
      }
      continue;
    }
    const auto ids = offsets + 2 * n + offset;
    if (ids + 2 * (std::uint64_t{end} - start + 1) > size) continue;  // The sloppy last segment.
    run_builder out(runs);
    for (auto code = start; code <= end; ++code) {
      if (known.test(code)) {
        code = known.next(code, false, end + 1) - 1;
        continue;
      }
      if (!spend(limits)) return false;
      const auto id = u16(table, ids + 2 * (code - start));
      if (id != 0 && covers(limits, (id + static_cast<std::uint32_t>(delta)) & 0xFFFF)) {
        out.add(code);
      }
    }
  }
  return true;
}

// Glyph arrays over consecutive codes from `first` on: formats 6 and 10.
bool decode_array(table_bytes table, std::uint64_t ids, std::uint64_t first, std::uint64_t count,
                  std::uint64_t last, const code_bits& known, decode_limits& limits,
                  std::vector<code_run>& runs) {
  run_builder out(runs);
  for (std::uint64_t i = 0; i < count && first + i <= last; ++i) {
    const auto code = static_cast<char_code>(first + i);
    if (known.test(code)) continue;
    if (!spend(limits)) return false;
    if (covers(limits, u16(table, ids + 2 * i))) out.add(code);
  }
  return true;
}

// A sequential group maps its codes to consecutive glyphs from its first; the
// codes whose glyphs are the font's are one run.
template <typename Out>
void decode_sequential(table_bytes table, std::uint64_t first, std::uint64_t groups,
                       const decode_limits& limits, const Out& out) {
  if (limits.glyph_count == 0) return;
  for (std::uint64_t n = 0; n < groups; ++n) {
    const std::uint64_t start = u32(table, first + 12 * n), end = u32(table, first + 12 * n + 4);
    const std::uint64_t glyph = u32(table, first + 12 * n + 8);
    if (start > last_code) break;
    if (glyph >= limits.glyph_count) continue;
    const auto from = glyph == 0 ? start + 1 : start;
    out(from, std::min(end, start + (limits.glyph_count - 1 - glyph)));
  }
}

template <typename Out>
void decode_many_to_one(table_bytes table, std::uint64_t first, std::uint64_t groups,
                        const decode_limits& limits, const Out& out) {
  for (std::uint64_t n = 0; n < groups; ++n) {
    const std::uint64_t start = u32(table, first + 12 * n), end = u32(table, first + 12 * n + 4);
    if (start > last_code) break;
    if (covers(limits, u32(table, first + 12 * n + 8))) out(start, end);
  }
}

// Decodes a subtable of a group format (8, 12 or 13) into `out`; false for
// any other format.
template <typename Out>
bool decode_group_format(table_bytes table, std::uint64_t at, const decode_limits& limits,
                         const Out& out) {
  switch (u16(table, at)) {
    case 8:
      decode_sequential(table, at + 8208, u32(table, at + 8204), limits, out);
      return true;
    case 12:
      decode_sequential(table, at + 16, u32(table, at + 12), limits, out);
      return true;
    case 13:
      decode_many_to_one(table, at + 16, u32(table, at + 12), limits, out);
      return true;
    default:
      return false;
  }
}

}  // namespace

bool subtable_is_sound(table_bytes table, std::uint32_t offset) {
  const std::uint64_t size = table.size(), at = offset;
  if (offset == 0 || size < 2 || at > size - 2) return false;
  switch (u16(table, at)) {
    case 0:
      return sound_format0(table, at, size);
    case 2:
      return sound_format2(table, at, size);
    case 4:
      return sound_format4(table, at, size);
    case 6:
      return sound_format6(table, at, size);
    case 8:
      return sound_format8(table, at, size);
    case 10:
      return sound_format10(table, at, size);
    case 12:
    case 13:
      return sound_format12_or_13(table, at, size);
    case 14:
      return true;  // Never read: it maps no single codes.
    default:
      return false;
  }
}

bool decode_subtable(table_bytes table, std::uint32_t offset, const code_bits& known,
                     decode_limits& limits, std::vector<code_run>& runs) {
  const std::uint64_t at = offset;
  switch (u16(table, at)) {
    case 0:
      return decode_format0(table, at, known, limits, runs);
    case 2:
      return decode_format2(table, at, known, limits, runs);
    case 4:
      return decode_format4(table, at, known, limits, runs);
    case 6:
      // Codes past 0xFFFF are not codes of a 16-bit format.
      return decode_array(table, at + 10, u16(table, at + 6), u16(table, at + 8), 0xFFFF, known,
                          limits, runs);
    case 10:
      return decode_array(table, at + 20, u32(table, at + 12), u32(table, at + 16), last_code,
                          known, limits, runs);
    default:
      // The group formats, and formats that give nothing.
      decode_group_format(table, at, limits, append_runs{runs});
      return true;
  }
}

bool decode_groups(table_bytes table, std::uint32_t offset, const decode_limits& limits,
                   const std::function<void(code_run)>& sink) {
  return decode_group_format(table, offset, limits, hand_on_runs{sink});
}

void join_runs(std::vector<code_run>& runs) {
  std::sort(runs.begin(), runs.end(),
            [](const code_run& a, const code_run& b) { return a.first < b.first; });
  std::size_t kept = 0;
  for (const auto& run : runs) {
    if (kept > 0 && run.first <= runs[kept - 1].last + std::uint64_t{1}) {
      runs[kept - 1].last = std::max(runs[kept - 1].last, run.last);
    } else {
      runs[kept++] = run;
    }
  }
  runs.resize(kept);
}

}  // namespace korvasto
