#include "core/sfnt/cmap.h"

#include <algorithm>
#include <array>
#include <functional>
#include <optional>

#include "core/sfnt/big_endian.h"

namespace korvasto {
namespace {

// Where a walk over a subtable's mappings is: the table, the subtable's
// offset, the limits, and the codes it may pass over.
struct cursor {
  table_bytes table;
  std::uint64_t at;
  decode_limits& limits;
  const known_codes* known;

  // Reads one glyph id from an array; false when the budget is spent.
  bool spend() const {
    if (limits.lookups_left == 0) return false;
    --limits.lookups_left;
    return true;
  }
  bool is_known(char_code code) const {
    return known != nullptr && known->next_unknown(code, code + 1) != code;
  }
  // The first code from `code` to `last` that is not known; past `last`
  // when there is none.
  std::uint64_t next_unknown(std::uint64_t code, std::uint64_t last) const {
    if (known == nullptr || code > last) return code;
    return known->next_unknown(static_cast<char_code>(code), static_cast<char_code>(last + 1));
  }
};

// A walk hands its consumer the subtable's mappings, uncut:
//   range(first, last, glyph, same): codes `first` to `last` map to glyph
//     `glyph`, `glyph` + 1 and so on (`same`: all to `glyph`);
//   one(code, glyph): one code's glyph, from a glyph array.
// The consumer cuts them to the font's glyphs and the caller's codes.

// The codes of a range whose glyphs are the font's (1 to glyph_count - 1),
// up to `last_code`; nothing when none is.
std::optional<std::pair<std::uint64_t, std::uint64_t>> font_part(std::uint64_t first,
                                                                 std::uint64_t last,
                                                                 std::uint64_t& glyph, bool same,
                                                                 const decode_limits& limits) {
  last = std::min<std::uint64_t>(last, limits.last_code);
  if (first > last || glyph >= limits.glyph_count) return std::nullopt;
  if (glyph == 0) {
    if (same) return std::nullopt;
    ++first, ++glyph;  // the first code maps to the missing glyph
    if (first > last || glyph >= limits.glyph_count) return std::nullopt;
  }
  if (!same) last = std::min<std::uint64_t>(last, first + (limits.glyph_count - 1 - glyph));
  return std::pair{first, last};
}

bool covers(const decode_limits& limits, std::uint64_t glyph) {
  return glyph != 0 && glyph < limits.glyph_count;
}

// The codes alone, appended to a vector of runs.
class code_runs {
 public:
  code_runs(const decode_limits& limits, std::vector<code_run>& runs)
      : limits_(limits), runs_(runs) {}
  void range(std::uint64_t first, std::uint64_t last, std::uint64_t glyph, bool same) {
    if (const auto part = font_part(first, last, glyph, same, limits_)) {
      runs_.push_back({static_cast<char_code>(part->first), static_cast<char_code>(part->second)});
    }
  }
  void one(std::uint64_t code, std::uint32_t glyph) {
    if (code > limits_.last_code || !covers(limits_, glyph)) return;
    add_ascending(runs_, static_cast<char_code>(code));
  }

 private:
  const decode_limits& limits_;
  std::vector<code_run>& runs_;
};

// The codes alone, handed on as read. Groups that touch are handed on as
// one run: most of a CJK font's groups are one code each (its glyphs are not
// in code order), and each run handed on costs two calls through
// std::function. Joined, the ten faces of NotoSansCJK-Regular.ttc take 0.85
// times as long (--jobs 1, medians of 40 paired whole runs).
class handed_runs {
 public:
  handed_runs(const decode_limits& limits, const std::function<void(code_run)>& sink)
      : limits_(limits), sink_(sink) {}
  handed_runs(const handed_runs&) = delete;
  void range(std::uint64_t first, std::uint64_t last, std::uint64_t glyph, bool same) {
    const auto part = font_part(first, last, glyph, same, limits_);
    if (!part) return;
    const auto [from, to] = *part;
    if (held_ && from == held_->last + std::uint64_t{1}) {
      held_->last = static_cast<char_code>(to);
      return;
    }
    flush();
    held_ = code_run{static_cast<char_code>(from), static_cast<char_code>(to)};
  }
  void one(std::uint64_t code, std::uint32_t glyph) { range(code, code, glyph, true); }
  void flush() {
    if (held_) sink_(*held_);
    held_.reset();
  }

 private:
  const decode_limits& limits_;
  const std::function<void(code_run)>& sink_;
  std::optional<code_run> held_;
};

// The codes with their glyphs, joining neighbours whose glyphs follow on,
// handed on only where a glyph is wanted.
class glyph_runs {
 public:
  glyph_runs(const decode_limits& limits, const wanted_glyphs& wanted,
             const std::function<void(glyph_run)>& sink)
      : limits_(limits), wanted_(wanted), sink_(sink) {}
  void one(std::uint64_t code, std::uint32_t glyph) {
    if (code > limits_.last_code || !covers(limits_, glyph)) return;
    const auto c = static_cast<char_code>(code);
    if (open_ && c == run_.last + 1 && glyph == run_.glyph + (c - run_.first)) {
      run_.last = c;
      return;
    }
    flush();
    run_ = {c, c, glyph, false};
    open_ = true;
  }
  void range(std::uint64_t first, std::uint64_t last, std::uint64_t glyph, bool same) {
    flush();
    // The groups of a large font are told apart by the wanted glyphs first,
    // so that their tens of thousands cost a few reads each.
    if (glyph >= limits_.glyph_count) return;
    const auto last_glyph = same ? glyph : glyph + std::min<std::uint64_t>(last - first, 0xFFFF);
    if (!wanted_.any(static_cast<std::uint32_t>(glyph), static_cast<std::uint32_t>(last_glyph))) {
      return;
    }
    if (const auto part = font_part(first, last, glyph, same, limits_)) {
      hand_on({static_cast<char_code>(part->first), static_cast<char_code>(part->second),
               static_cast<std::uint32_t>(glyph), same});
    }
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

  const decode_limits& limits_;
  const wanted_glyphs& wanted_;
  const std::function<void(glyph_run)>& sink_;
  glyph_run run_{};
  bool open_ = false;
};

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

template <typename Out>
void walk_groups(const cursor& c, std::uint64_t first, std::uint64_t groups, bool same, Out& out) {
  for (std::uint64_t n = 0; n < groups; ++n) {
    const std::uint64_t start = be32(c.table, first + 12 * n);
    if (start > c.limits.last_code) break;  // the groups ascend
    out.range(start, be32(c.table, first + 12 * n + 4), be32(c.table, first + 12 * n + 8), same);
  }
}

// A glyph array of `width` bytes an id over consecutive codes from `first`,
// `count` of them, up to `last`.
template <typename Out>
bool walk_array(const cursor& c, std::uint64_t ids, std::uint64_t first, std::uint64_t count,
                std::uint64_t last, unsigned width, Out& out) {
  if (count == 0) return true;
  last = std::min({last, std::uint64_t{c.limits.last_code}, first + count - 1});
  for (auto code = c.next_unknown(first, last); code <= last;
       code = c.next_unknown(code + 1, last)) {
    if (!c.spend()) return false;
    const auto i = code - first;
    out.one(code, width == 1 ? c.table[ids + i] : be16(c.table, ids + 2 * i));
  }
  return true;
}

// Format 0: a glyph for each of 256 codes.
struct format0 {
  static bool sound(table_bytes table, std::uint64_t at, std::uint64_t size) {
    const auto length = be16(table, at + 2);
    return at + 4 <= size && at + length <= size && length >= 262;
  }
  template <typename Out>
  static bool walk(const cursor& c, Out& out) {
    return walk_array(c, c.at + 6, 0, 256, 0xFF, 1, out);
  }
};

// Format 2: high-byte mapping through subheaders, codes of one or two bytes.
struct format2 {
  // Where the glyph ids start, after the last subheader that a key names.
  static std::uint64_t glyph_ids_at(table_bytes table, std::uint64_t at) {
    std::uint32_t subheaders = 0;
    for (int n = 0; n < 256; ++n)
      subheaders = std::max(subheaders, be16(table, at + 6 + 2 * n) >> 3);
    return at + 518 + (std::uint64_t{subheaders} + 1) * 8;
  }

  static bool sound(table_bytes table, std::uint64_t at, std::uint64_t size) {
    if (at + 4 > size) return false;
    const auto length = be16(table, at + 2);
    if (at + length > size || length < 6 + 512) return false;
    const auto glyph_ids = glyph_ids_at(table, at);
    if (glyph_ids > size) return false;
    for (auto sub = at + 518; sub < glyph_ids; sub += 8) {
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
  template <typename Out>
  static bool walk(const cursor& c, Out& out) {
    const auto& table = c.table;
    const auto keys = c.at + 6, subheaders = c.at + 518;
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
        if (code > c.limits.last_code || c.is_known(code)) continue;
        if (!c.spend()) return false;
        const auto id = be16(table, sub + 6 + offset + 2 * (low - first));
        if (id != 0) out.one(code, (id + static_cast<std::uint32_t>(delta)) & 0xFFFF);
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

  template <typename Out>
  static bool walk(const cursor& c, Out& out) {
    const auto& table = c.table;
    const std::uint64_t size = table.size();
    const std::uint64_t segments = be16(table, c.at + 6) / 2;
    const auto ends = c.at + 14, starts = c.at + 16 + 2 * segments;
    const auto deltas = starts + 2 * segments, offsets = deltas + 2 * segments;
    for (std::uint64_t n = 0; n < segments; ++n) {
      const std::uint32_t start = be16(table, starts + 2 * n), end = be16(table, ends + 2 * n);
      const auto delta = be16(table, deltas + 2 * n);
      const auto offset = be16(table, offsets + 2 * n);
      if (offset == 0xFFFF) continue;  // The sloppy last segment: no glyph.
      if (offset == 0) {
        // Glyph (code + delta) mod 65536, which ascends with the codes but
        // for one wrap to glyph 0.
        const std::uint32_t first_glyph = (start + delta) & 0xFFFF;
        const std::uint32_t wrap_code = start + (0x10000 - first_glyph);
        if (wrap_code > end) {
          out.range(start, end, first_glyph, false);
        } else {
          if (wrap_code > start) out.range(start, wrap_code - 1, first_glyph, false);
          out.range(wrap_code, end, 0, false);
        }
        continue;
      }
      const auto ids = offsets + 2 * n + offset;
      if (ids + 2 * (std::uint64_t{end} - start + 1) > size) continue;  // The sloppy last segment.
      const std::uint64_t last = std::min<std::uint64_t>(end, c.limits.last_code);
      for (auto code = c.next_unknown(start, last); code <= last;
           code = c.next_unknown(code + 1, last)) {
        if (!c.spend()) return false;
        const auto id = be16(table, ids + 2 * (code - start));
        if (id != 0) out.one(code, (id + delta) & 0xFFFF);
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
  // Codes past 0xFFFF are not codes of a 16-bit format.
  template <typename Out>
  static bool walk(const cursor& c, Out& out) {
    return walk_array(c, c.at + 10, be16(c.table, c.at + 6), be16(c.table, c.at + 8), 0xFFFF, 2,
                      out);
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
  template <typename Out>
  static bool walk(const cursor& c, Out& out) {
    walk_groups(c, c.at + 8208, be32(c.table, c.at + 8204), false, out);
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
  template <typename Out>
  static bool walk(const cursor& c, Out& out) {
    return walk_array(c, c.at + 20, be32(c.table, c.at + 12), be32(c.table, c.at + 16),
                      c.limits.last_code, 2, out);
  }
};

// Formats 12 (sequential groups) and 13 (many-to-one groups): the same
// header and group records, read apart only in the glyph of a group's codes.
template <bool many_to_one>
struct group_format {
  static constexpr bool grouped = true;
  static bool sound(table_bytes table, std::uint64_t at, std::uint64_t size) {
    if (at + 16 > size) return false;
    const auto length = be32(table, at + 4);
    const auto groups = be32(table, at + 12);
    if (length > size - at || length < 16 || (length - 16) / 12 < groups) return false;
    return sound_groups(table, at + 16, groups);
  }
  template <typename Out>
  static bool walk(const cursor& c, Out& out) {
    walk_groups(c, c.at + 16, be32(c.table, c.at + 12), many_to_one, out);
    return true;
  }
};
using format12 = group_format<false>;
using format13 = group_format<true>;

// Format 14: variation sequences, which map pairs of codes, not codes: never
// read here, so never refused.
struct format14 {
  static bool sound(table_bytes, std::uint64_t, std::uint64_t) { return true; }
  template <typename Out>
  static bool walk(const cursor&, Out&) {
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

// How far into a 'cmap' table of `size` bytes its records and subtables
// reach, as far as `table`, its first bytes, shows: more than table.size()
// when the fields that tell lie further. Only ends inside the table count: a
// subtable reaching past it is refused whatever else is read.
std::uint64_t cmap_extent(table_bytes table, std::uint64_t size) {
  std::uint64_t needed = 4;
  const auto need = [&](std::uint64_t end) {
    if (end <= size) needed = std::max(needed, end);
  };
  if (!holds(table, 0, 4)) return std::min<std::uint64_t>(needed, size);
  const std::uint64_t count = be16(table, 2);
  need(4 + 8 * std::min<std::uint64_t>(count, (size - 4) / 8));
  for (std::uint64_t i = 0; i < count && holds(table, 4 + 8 * i, 8); ++i) {
    const std::uint64_t at = be32(table, 4 + 8 * i + 4);
    if (at == 0 || at >= size) continue;
    need(std::min(at + 16, size));
    if (!holds(table, at, 16)) continue;  // the next read brings it
    switch (be16(table, at)) {
      case 0:
      case 6:
        need(at + be16(table, at + 2));
        break;
      case 2: {
        need(at + be16(table, at + 2));
        need(at + 518);
        if (!holds(table, at + 6, 512)) break;
        need(format2::glyph_ids_at(table, at));
        break;
      }
      case 4: {
        const std::uint64_t segments = be16(table, at + 6) / 2;
        const auto ends = at + 14, starts = at + 16 + 2 * segments;
        const auto offsets = starts + 4 * segments;
        need(offsets + 2 * segments);
        if (!holds(table, at, offsets + 2 * segments - at)) break;
        for (std::uint64_t n = 0; n < segments; ++n) {
          const std::uint64_t start = be16(table, starts + 2 * n), end = be16(table, ends + 2 * n);
          const auto offset = be16(table, offsets + 2 * n);
          if (offset == 0 || offset == 0xFFFF || start > end) continue;
          need(offsets + 2 * n + offset + 2 * (end - start + 1));
        }
        break;
      }
      case 8:
        need(at + 8208);
        need(at + be32(table, at + 4));
        if (holds(table, at + 8204, 4))
          need(at + 8208 + 12 * std::uint64_t{be32(table, at + 8204)});
        break;
      case 10:
      case 12:
      case 13:
        need(at + be32(table, at + 4));
        break;
      default:
        break;
    }
  }
  return needed;
}

}  // namespace

std::optional<std::vector<std::uint8_t>> read_cmap(const sfnt_face& face) {
  constexpr std::uint64_t whole_up_to = 1 << 20;
  const auto size = face.length("cmap");
  // A table past the cap is refused as a whole read refuses it, however
  // little of it the subtables reach.
  if (!size || *size <= whole_up_to || *size > table_limit) return face.unchecked_table("cmap");
  auto bytes = face.part("cmap", 0, 64 << 10);
  for (;;) {
    if (!bytes) return bytes;
    const auto needed = cmap_extent(*bytes, *size);
    if (needed <= bytes->size()) return bytes;
    bytes = face.part("cmap", 0, needed);
  }
}

bool subtable_is_sound(table_bytes table, std::uint32_t offset) {
  const std::uint64_t size = table.size(), at = offset;
  if (offset == 0 || size < 2 || at > size - 2) return false;
  return with_format(be16(table, at), false,
                     [&](auto format) { return format.sound(table, at, size); });
}

bool decode_subtable(table_bytes table, std::uint32_t offset, const known_codes* known,
                     decode_limits& limits, std::vector<code_run>& runs) {
  const cursor c{table, offset, limits, known};
  code_runs out(limits, runs);
  return with_format(be16(table, offset), true, [&](auto format) { return format.walk(c, out); });
}

bool decode_groups(table_bytes table, std::uint32_t offset, const decode_limits& limits,
                   const std::function<void(code_run)>& sink) {
  return with_format(be16(table, offset), false, [&](auto format) {
    if constexpr (grouped_format<decltype(format)>) {
      auto unspent = limits;  // the groups look no glyph id up
      const cursor c{table, offset, unspent, nullptr};
      handed_runs out(limits, sink);
      format.walk(c, out);
      out.flush();
      return true;
    }
    return false;
  });
}

wanted_glyphs::wanted_glyphs(const std::vector<std::uint32_t>& glyphs) {
  for (const auto g : glyphs) {
    if (g / 64 >= bits_.size()) bits_.resize(g / 64 + 1);
    bits_[g / 64] |= std::uint64_t{1} << (g % 64);
  }
}

std::optional<std::size_t> glyph_subtable(const std::vector<cmap_record>& records,
                                          const std::vector<bool>& sound) {
  constexpr std::array<std::uint16_t, 8> preferred{12, 13, 8, 4, 10, 6, 2, 0};
  for (const auto format : preferred) {
    for (std::size_t i = 0; i < records.size() && i < sound.size(); ++i) {
      if (sound[i] && holds_unicode(records[i]) && records[i].format == format) return i;
    }
  }
  return std::nullopt;
}

bool map_glyphs(table_bytes table, std::uint32_t offset, decode_limits& limits,
                const wanted_glyphs& wanted, const std::function<void(glyph_run)>& sink) {
  if (offset >= table.size() || wanted.empty()) return true;
  const cursor c{table, offset, limits, nullptr};
  glyph_runs out(limits, wanted, sink);
  const bool complete =
      with_format(be16(table, offset), true, [&](auto format) { return format.walk(c, out); });
  out.flush();
  return complete;
}

}  // namespace korvasto
