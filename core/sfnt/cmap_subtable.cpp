#include "core/sfnt/cmap_subtable.h"

#include <algorithm>
#include <array>
#include <functional>
#include <optional>

#include "core/sfnt/big_endian.h"

namespace korvasto {
namespace {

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
// Groups that touch are handed on as one run: most of a CJK font's groups
// are one code each (its glyphs are not in code order), and each run handed
// on costs two calls through std::function. Joined, the ten faces of
// NotoSansCJK-Regular.ttc take 0.85 times as long (--jobs 1, medians of 40
// paired whole runs).
class hand_on_runs {
 public:
  explicit hand_on_runs(const std::function<void(code_run)>& sink) : sink_(sink) {}
  hand_on_runs(const hand_on_runs&) = delete;
  void operator()(std::uint64_t first, std::uint64_t last) const {
    last = std::min<std::uint64_t>(last, last_code);
    if (first > last) return;
    if (held_ && first == held_->last + std::uint64_t{1}) {
      held_->last = static_cast<char_code>(last);
      return;
    }
    flush();
    held_ = code_run{static_cast<char_code>(first), static_cast<char_code>(last)};
  }
  void flush() const {
    if (held_) sink_(*held_);
    held_.reset();
  }

 private:
  const std::function<void(code_run)>& sink_;
  mutable std::optional<code_run> held_;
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
    const auto start = be32(table, first + 12 * n);
    const auto end = be32(table, first + 12 * n + 4);
    if (start > end || (n > 0 && start <= last)) return false;
    last = end;
  }
  return true;
}

bool sound_format12_or_13(table_bytes table, std::uint64_t at, std::uint64_t size) {
  if (at + 16 > size) return false;
  const auto length = be32(table, at + 4);
  const auto groups = be32(table, at + 12);
  if (length > size - at || length < 16 || (length - 16) / 12 < groups) return false;
  return sound_groups(table, at + 16, groups);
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
    if (covers(limits, be16(table, ids + 2 * i))) out.add(code);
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
    const std::uint64_t start = be32(table, first + 12 * n), end = be32(table, first + 12 * n + 4);
    const std::uint64_t glyph = be32(table, first + 12 * n + 8);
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
    const std::uint64_t start = be32(table, first + 12 * n), end = be32(table, first + 12 * n + 4);
    if (start > last_code) break;
    if (covers(limits, be32(table, first + 12 * n + 8))) out(start, end);
  }
}

// Format 0: a glyph for each of 256 codes.
struct format0 {
  static bool sound(table_bytes table, std::uint64_t at, std::uint64_t size) {
    const auto length = be16(table, at + 2);
    return at + 4 <= size && at + length <= size && length >= 262;
  }

  static bool decode(table_bytes table, std::uint64_t at, const code_bits& known,
                     decode_limits& limits, std::vector<code_run>& runs) {
    run_builder out(runs);
    for (char_code code = 0; code < 256; ++code) {
      if (known.test(code)) continue;
      if (!spend(limits)) return false;
      if (covers(limits, table[at + 6 + code])) out.add(code);
    }
    return true;
  }
};

// Format 2: high-byte mapping through subheaders, codes of one or two bytes.
struct format2 {
  static bool sound(table_bytes table, std::uint64_t at, std::uint64_t size) {
    if (at + 4 > size) return false;
    const auto length = be16(table, at + 2);
    if (at + length > size || length < 6 + 512) return false;
    std::uint32_t subheaders = 0;
    for (int n = 0; n < 256; ++n)
      subheaders = std::max(subheaders, be16(table, at + 6 + 2 * n) >> 3);
    const auto glyph_ids = at + 518 + (std::uint64_t{subheaders} + 1) * 8;
    if (glyph_ids > size) return false;
    for (std::uint64_t n = 0; n <= subheaders; ++n) {
      const auto sub = at + 518 + 8 * n;
      const auto count = be16(table, sub + 2);
      const auto offset = be16(table, sub + 6);
      if (count == 0 || offset == 0) continue;
      const auto ids = sub + 6 + offset;
      if (ids < glyph_ids || ids + 2 * std::uint64_t{count} > at + length) return false;
    }
    return true;
  }

  // Codes of one byte use subheader 0 when their key is 0; any other first byte
  // leads a code of two, whose second byte its own subheader maps.
  static bool decode(table_bytes table, std::uint64_t at, const code_bits& known,
                     decode_limits& limits, std::vector<code_run>& runs) {
    const auto keys = at + 6, subheaders = at + 518;
    run_builder out(runs);
    for (std::uint32_t high = 0; high < 256; ++high) {
      const auto key = high == 0 ? 0 : be16(table, keys + 2 * high) & ~7u;
      if (high != 0 && key == 0) continue;  // A code of one byte, not a first byte.
      const auto sub = subheaders + key;
      const auto first = be16(table, sub), count = be16(table, sub + 2);
      const auto delta = be16_signed(table, sub + 4);
      const auto offset = be16(table, sub + 6);
      if (offset == 0) continue;
      for (std::uint32_t low = first; low < 256 && low - first < count; ++low) {
        const char_code code = high << 8 | low;
        // A first byte that leads codes of two is no code of one.
        if (high == 0 && be16(table, keys + 2 * low) != 0) continue;
        if (known.test(code)) continue;
        if (!spend(limits)) return false;
        const auto id = be16(table, sub + 6 + offset + 2 * (low - first));
        if (id != 0 && covers(limits, (id + static_cast<std::uint32_t>(delta)) & 0xFFFF)) {
          out.add(code);
        }
      }
    }
    return true;
  }
};

// Format 4: segments of 16-bit codes, by delta or through a glyph array.
struct format4 {
  // FreeType takes a format 4 subtable to run to the table's end whatever its
  // length says, as many fonts get that field wrong.
  static bool sound(table_bytes table, std::uint64_t at, std::uint64_t size) {
    if (at + 4 > size) return false;
    const auto length = size - at;
    const std::uint64_t segments = be16(table, at + 6) / 2;
    if (length < 16 || length < 16 + segments * 8) return false;
    const auto ends = at + 14, starts = at + 16 + 2 * segments, offsets = starts + 4 * segments;
    const auto glyph_ids = offsets + 2 * segments;
    for (std::uint64_t n = 0; n < segments; ++n) {
      const auto start = be16(table, starts + 2 * n);
      const auto end = be16(table, ends + 2 * n);
      const auto offset = be16(table, offsets + 2 * n);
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

  static bool decode(table_bytes table, std::uint64_t at, const code_bits& known,
                     decode_limits& limits, std::vector<code_run>& runs) {
    const std::uint64_t size = table.size();
    const std::uint64_t segments = be16(table, at + 6) / 2;
    const auto ends = at + 14, starts = at + 16 + 2 * segments, deltas = starts + 2 * segments;
    const auto offsets = deltas + 2 * segments;
    // A glyph id is 16 bits, so no glyph past 0xFFFF can be the font's.
    const std::int64_t glyphs = std::min<std::uint32_t>(limits.glyph_count, 0x10000);
    for (std::uint64_t n = 0; n < segments; ++n) {
      const std::uint32_t start = be16(table, starts + 2 * n), end = be16(table, ends + 2 * n);
      const auto delta = be16_signed(table, deltas + 2 * n);
      const auto offset = be16(table, offsets + 2 * n);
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
        const auto id = be16(table, ids + 2 * (code - start));
        if (id != 0 && covers(limits, (id + static_cast<std::uint32_t>(delta)) & 0xFFFF)) {
          out.add(code);
        }
      }
    }
    return true;
  }
};

// Format 6: a glyph array over consecutive 16-bit codes.
struct format6 {
  static bool sound(table_bytes table, std::uint64_t at, std::uint64_t size) {
    if (at + 10 > size) return false;
    const auto length = be16(table, at + 2);
    const auto count = be16(table, at + 8);
    return at + length <= size && length >= 10 + 2 * std::uint64_t{count};
  }

  static bool decode(table_bytes table, std::uint64_t at, const code_bits& known,
                     decode_limits& limits, std::vector<code_run>& runs) {
    // Codes past 0xFFFF are not codes of a 16-bit format.
    return decode_array(table, at + 10, be16(table, at + 6), be16(table, at + 8), 0xFFFF, known,
                        limits, runs);
  }
};

// Format 8: sequential groups of 32-bit codes, beside a bitmap of the
// 16-bit halves of codes.
struct format8 {
  static constexpr bool grouped = true;

  static bool sound(table_bytes table, std::uint64_t at, std::uint64_t size) {
    if (at + 16 + 8192 > size) return false;
    const auto length = be32(table, at + 4);
    if (length > size - at || length < 8192 + 16) return false;
    const auto groups = be32(table, at + 8204);
    if (groups > (size - (at + 8208)) / 12) return false;
    return sound_groups(table, at + 8208, groups);
  }

  // The runs go to `out` in ascending order, as the groups are read.
  template <typename Out>
  static void groups(table_bytes table, std::uint64_t at, const decode_limits& limits,
                     const Out& out) {
    decode_sequential(table, at + 8208, be32(table, at + 8204), limits, out);
  }
  static bool decode(table_bytes table, std::uint64_t at, const code_bits&, decode_limits& limits,
                     std::vector<code_run>& runs) {
    groups(table, at, limits, append_runs{runs});
    return true;
  }
};

// Format 10: a glyph array over consecutive 32-bit codes.
struct format10 {
  static bool sound(table_bytes table, std::uint64_t at, std::uint64_t size) {
    if (at + 20 > size) return false;
    const auto length = be32(table, at + 4);
    const auto count = be32(table, at + 16);
    return length <= size - at && length >= 20 && (length - 20) / 2 >= count;
  }

  static bool decode(table_bytes table, std::uint64_t at, const code_bits& known,
                     decode_limits& limits, std::vector<code_run>& runs) {
    return decode_array(table, at + 20, be32(table, at + 12), be32(table, at + 16), last_code,
                        known, limits, runs);
  }
};

// Formats 12 (sequential groups) and 13 (many-to-one groups): the same
// header and group records, read apart only in the glyph of a group's codes.
template <bool many_to_one>
struct group_format {
  static constexpr bool grouped = true;

  static bool sound(table_bytes table, std::uint64_t at, std::uint64_t size) {
    return sound_format12_or_13(table, at, size);
  }

  // The runs go to `out` in ascending order, as the groups are read.
  template <typename Out>
  static void groups(table_bytes table, std::uint64_t at, const decode_limits& limits,
                     const Out& out) {
    if constexpr (many_to_one) {
      decode_many_to_one(table, at + 16, be32(table, at + 12), limits, out);
    } else {
      decode_sequential(table, at + 16, be32(table, at + 12), limits, out);
    }
  }
  static bool decode(table_bytes table, std::uint64_t at, const code_bits&, decode_limits& limits,
                     std::vector<code_run>& runs) {
    groups(table, at, limits, append_runs{runs});
    return true;
  }
};
using format12 = group_format<false>;
using format13 = group_format<true>;

// Format 14: variation sequences, which map pairs of codes, not codes: never
// read, so never refused.
struct format14 {
  static bool sound(table_bytes, std::uint64_t, std::uint64_t) { return true; }
  static bool decode(table_bytes, std::uint64_t, const code_bits&, decode_limits&,
                     std::vector<code_run>&) {
    return true;
  }
};

// The one switch over formats: `visit` gets the format's type; `otherwise`
// is the answer for a format the reader does not know.
template <typename Visit>
bool with_format(std::uint32_t format, bool otherwise, const Visit& visit) {
  switch (format) {
    case 0:
      return visit(format0{});
    case 2:
      return visit(format2{});
    case 4:
      return visit(format4{});
    case 6:
      return visit(format6{});
    case 8:
      return visit(format8{});
    case 10:
      return visit(format10{});
    case 12:
      return visit(format12{});
    case 13:
      return visit(format13{});
    case 14:
      return visit(format14{});
    default:
      return otherwise;
  }
}

template <typename Format>
concept grouped_format = Format::grouped;

}  // namespace

bool subtable_is_sound(table_bytes table, std::uint32_t offset) {
  const std::uint64_t size = table.size(), at = offset;
  if (offset == 0 || size < 2 || at > size - 2) return false;
  return with_format(be16(table, at), false,
                     [&](auto format) { return format.sound(table, at, size); });
}

bool decode_subtable(table_bytes table, std::uint32_t offset, const code_bits& known,
                     decode_limits& limits, std::vector<code_run>& runs) {
  const std::uint64_t at = offset;
  return with_format(be16(table, at), true,
                     [&](auto format) { return format.decode(table, at, known, limits, runs); });
}

bool decode_groups(table_bytes table, std::uint32_t offset, const decode_limits& limits,
                   const std::function<void(code_run)>& sink) {
  return with_format(be16(table, offset), false, [&](auto format) {
    if constexpr (grouped_format<decltype(format)>) {
      const hand_on_runs out(sink);
      format.groups(table, offset, limits, out);
      out.flush();
      return true;
    }
    return false;
  });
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
