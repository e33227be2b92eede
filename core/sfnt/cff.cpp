#include "core/sfnt/cff.h"

#include <algorithm>
#include <array>
#include <map>

#include "core/sfnt/big_endian.h"

namespace korvasto {
namespace {

// Nesting of subroutine calls followed; the format allows 10.
constexpr unsigned call_depth_limit = 10;
// Operators and operands a glyph may take before it is given up on
// (cff_glyphs::glyph_work_limit): real glyphs draw within a few hundred.

using dict = std::map<unsigned, std::vector<double>>;

// A DICT's operators with their operands; nothing when it is broken.
std::optional<dict> read_dict(font_span d) {
  dict out;
  std::vector<double> operands;
  for (std::size_t i = 0; i < d.size();) {
    const unsigned b = d[i];
    if (b <= 21) {
      unsigned op = b;
      ++i;
      if (b == 12) {
        if (i >= d.size()) return std::nullopt;
        op = 1200 + d[i++];
      }
      out[op] = std::move(operands);
      operands.clear();
    } else if (b == 28) {
      if (!holds(d, i, 3)) return std::nullopt;
      operands.push_back(be16_signed(d, i + 1));
      i += 3;
    } else if (b == 29) {
      if (!holds(d, i, 5)) return std::nullopt;
      operands.push_back(static_cast<std::int32_t>(be32(d, i + 1)));
      i += 5;
    } else if (b == 30) {
      // A real number: its nibbles run to one of 0xf. Its value is no
      // offset, so it is kept as 0.
      for (++i; i < d.size() && (d[i] & 0x0F) != 0x0F && (d[i] >> 4) != 0x0F; ++i) {
      }
      if (i >= d.size()) return std::nullopt;
      ++i;
      operands.push_back(0);
    } else if (b >= 32 && b <= 246) {
      operands.push_back(static_cast<int>(b) - 139);
      ++i;
    } else if (b >= 247 && b <= 254) {
      if (!holds(d, i, 2)) return std::nullopt;
      const int w = (static_cast<int>(b) - (b <= 250 ? 247 : 251)) * 256 + d[i + 1] + 108;
      operands.push_back(b <= 250 ? w : -w);
      i += 2;
    } else {
      return std::nullopt;
    }
    if (operands.size() > 513) return std::nullopt;
  }
  return out;
}

// The operand `n` of `op` as a table offset or size, when it is one.
std::optional<std::uint64_t> offset_in(const dict& d, unsigned op, std::size_t n = 0) {
  const auto at = d.find(op);
  if (at == d.end() || at->second.size() <= n) return std::nullopt;
  const auto value = at->second[n];
  if (!(value >= 0 && value < 4294967296.0)) return std::nullopt;
  return static_cast<std::uint64_t>(value);
}

std::uint64_t read_offset(font_span t, std::uint64_t at, unsigned size) {
  std::uint64_t value = 0;
  for (unsigned i = 0; i < size; ++i) value = value << 8 | t[at + i];
  return value;
}

std::int32_t subr_bias(std::uint64_t count) {
  return count < 1240 ? 107 : count < 33900 ? 1131 : 32768;
}

}  // namespace

std::optional<cff_glyphs::index> cff_glyphs::read_index(font_span t, std::uint64_t at, bool cff2) {
  const unsigned count_size = cff2 ? 4 : 2;
  if (!holds(t, at, count_size)) return std::nullopt;
  index in;
  in.count = cff2 ? be32(t, at) : be16(t, at);
  if (in.count == 0) {
    in.end = at + count_size;
    return in;
  }
  if (!holds(t, at + count_size, 1)) return std::nullopt;
  in.offset_size = t[at + count_size];
  if (in.offset_size < 1 || in.offset_size > 4) return std::nullopt;
  in.offsets = at + count_size + 1;
  const auto offsets_bytes = (in.count + 1) * in.offset_size;
  if (!holds(t, in.offsets, offsets_bytes)) return std::nullopt;
  in.data = in.offsets + offsets_bytes - 1;
  const auto last = read_offset(t, in.offsets + in.count * in.offset_size, in.offset_size);
  if (last < 1 || !holds(t, in.data + 1, last - 1)) return std::nullopt;
  in.end = in.data + last;
  return in;
}

std::optional<font_span> cff_glyphs::item(const index& in, std::uint64_t i) const {
  if (i >= in.count) return std::nullopt;
  const auto from = read_offset(table_, in.offsets + i * in.offset_size, in.offset_size);
  const auto to = read_offset(table_, in.offsets + (i + 1) * in.offset_size, in.offset_size);
  if (from < 1 || to < from || !holds(table_, in.data + from, to - from)) return std::nullopt;
  return table_.subspan(in.data + from, to - from);
}

std::optional<cff_glyphs::index> cff_glyphs::private_subrs(font_span font_dict) const {
  const auto top = read_dict(font_dict);
  if (!top) return std::nullopt;
  const auto size = offset_in(*top, 18, 0), at = offset_in(*top, 18, 1);
  if (!size || !at || !holds(table_, *at, *size)) return std::nullopt;
  const auto priv = read_dict(table_.subspan(*at, *size));
  if (!priv) return std::nullopt;
  const auto subrs = offset_in(*priv, 19);
  if (!subrs) return std::nullopt;
  return read_index(table_, *at + *subrs, cff2_);
}

unsigned cff_glyphs::regions(unsigned vsindex) const {
  // The variation store: its length, then an item variation store whose
  // data tables each name how many regions their deltas are for.
  const auto store = variation_store_ + 2;
  if (variation_store_ == 0 || !holds(table_, store, 8)) return 0;
  const auto count = be16(table_, store + 6);
  if (vsindex >= count) return 0;
  const auto data = store + be32(table_, store + 8 + 4 * std::uint64_t{vsindex});
  return holds(table_, data, 6) ? be16(table_, data + 4) : 0;
}

std::optional<cff_glyphs> cff_glyphs::read(font_span t, bool cff2) {
  cff_glyphs font;
  font.table_ = t;
  font.cff2_ = cff2;
  if (!holds(t, 0, cff2 ? 5 : 4) || t[0] != (cff2 ? 2 : 1)) return std::nullopt;
  font_span top_bytes;
  if (cff2) {
    const std::uint64_t top_at = t[2], top_size = be16(t, 3);
    if (!holds(t, top_at, top_size)) return std::nullopt;
    top_bytes = t.subspan(top_at, top_size);
    const auto global = read_index(t, top_at + top_size, true);
    if (!global) return std::nullopt;
    font.global_subrs_ = *global;
  } else {
    const auto names = read_index(t, t[2], false);
    const auto tops = names ? read_index(t, names->end, false) : std::nullopt;
    const auto strings = tops ? read_index(t, tops->end, false) : std::nullopt;
    const auto global = strings ? read_index(t, strings->end, false) : std::nullopt;
    if (!global) return std::nullopt;
    font.global_subrs_ = *global;
    const auto first = font.item(*tops, 0);
    if (!first) return std::nullopt;
    top_bytes = *first;
  }
  const auto top = read_dict(top_bytes);
  if (!top) return std::nullopt;
  if (const auto type = top->find(1206); type != top->end()) {
    if (type->second.size() != 1 || type->second[0] != 2) return std::nullopt;
  }
  const auto charstrings = offset_in(*top, 17);
  if (!charstrings) return std::nullopt;
  const auto index = read_index(t, *charstrings, cff2);
  if (!index) return std::nullopt;
  font.charstrings_ = *index;
  font.variation_store_ = offset_in(*top, 24).value_or(0);
  if (const auto fd_array = offset_in(*top, 1236)) {
    const auto fds = read_index(t, *fd_array, cff2);
    if (!fds || fds->count > 0x10000) return std::nullopt;
    for (std::uint64_t i = 0; i < fds->count; ++i) {
      const auto fd = font.item(*fds, i);
      font.local_subrs_.push_back(fd ? font.private_subrs(*fd) : std::nullopt);
    }
    font.fd_select_ = offset_in(*top, 1237).value_or(0);
  } else {
    // A font that is not CID-keyed keeps its Private DICT in the Top DICT.
    font.local_subrs_.push_back(font.private_subrs(top_bytes));
  }
  return font;
}

// One glyph's charstring run as far as it takes to see whether it draws.
class charstring_run {
 public:
  charstring_run(const cff_glyphs& font, const std::optional<cff_glyphs::index>& local)
      : font_(font), local_(local), limit_(font.cff2_ ? 513 : 48) {}

  // The operators and operands read.
  std::uint32_t work() const { return work_; }

  glyph_ink ink(font_span charstring) {
    if (!run(charstring, 0)) {
      // The charstring ended without ending the glyph: so CFF2 glyphs end.
      result_ = font_.cff2_ ? glyph_ink::nothing : glyph_ink::unknown;
    }
    return result_;
  }

 private:
  bool give_up() {
    result_ = glyph_ink::unknown;
    return true;
  }
  bool push(std::int32_t value) {
    if (size_ == limit_) return false;
    stack_[size_++] = value;
    return true;
  }

  // True when the glyph's run is over (result_ says how); false when
  // `code` ended or returned, for its caller to go on.
  bool run(font_span code, unsigned depth) {
    if (depth > call_depth_limit) return give_up();
    for (std::size_t i = 0; i < code.size();) {
      if (work_ == cff_glyphs::glyph_work_limit) return give_up();
      ++work_;
      const unsigned b = code[i];
      if (b == 28 || b >= 32) {
        std::int32_t value = 0;
        std::size_t length = 1;
        if (b == 28) {
          length = 3;
          value = be16_signed(code, i + 1);
        } else if (b <= 246) {
          value = static_cast<std::int32_t>(b) - 139;
        } else if (b <= 254) {
          length = 2;
          if (holds(code, i, 2)) {
            const auto w =
                (static_cast<std::int32_t>(b) - (b <= 250 ? 247 : 251)) * 256 + code[i + 1] + 108;
            value = b <= 250 ? w : -w;
          }
        } else {
          length = 5;
          value = static_cast<std::int32_t>(be32(code, i + 1)) >> 16;
        }
        if (!holds(code, i, length) || !push(value)) return give_up();
        i += length;
        continue;
      }
      ++i;
      unsigned op = b;
      if (b == 12) {
        if (i >= code.size()) return give_up();
        op = 1200 + code[i++];
      }
      switch (op) {
        case 1:   // hstem
        case 3:   // vstem
        case 18:  // hstemhm
        case 23:  // vstemhm
          stems_ += size_ / 2;
          size_ = 0;
          break;
        case 19:                // hintmask
        case 20: {              // cntrmask
          stems_ += size_ / 2;  // the vstems a first mask may take
          size_ = 0;
          const std::size_t mask = (stems_ + 7) / 8;
          if (code.size() - i < mask) return give_up();
          i += mask;
          break;
        }
        case 4:   // vmoveto
        case 21:  // rmoveto
        case 22:  // hmoveto
          size_ = 0;
          break;
        case 5:
        case 6:
        case 7:
        case 8:
        case 24:
        case 25:
        case 26:
        case 27:
        case 30:
        case 31:
        case 1234:
        case 1235:
        case 1236:
        case 1237:
          result_ = glyph_ink::draws;
          return true;
        case 10:    // callsubr
        case 29: {  // callgsubr
          const auto* subrs = op == 10 ? (local_ ? &*local_ : nullptr) : &font_.global_subrs_;
          if (size_ == 0 || !subrs) return give_up();
          const auto number = std::int64_t{stack_[--size_]} + subr_bias(subrs->count);
          if (number < 0) return give_up();
          const auto subr = font_.item(*subrs, static_cast<std::uint64_t>(number));
          if (!subr) return give_up();
          if (run(*subr, depth + 1)) return true;
          break;
        }
        case 11:  // return
          if (font_.cff2_) return give_up();
          return false;
        case 14:  // endchar; with four operands more it composes two glyphs
          if (font_.cff2_) return give_up();
          result_ = size_ >= 4 ? glyph_ink::draws : glyph_ink::nothing;
          return true;
        case 15:  // vsindex
          if (!font_.cff2_ || size_ == 0 || stack_[size_ - 1] < 0) return give_up();
          vsindex_ = static_cast<unsigned>(stack_[--size_]);
          break;
        case 16: {  // blend: n values, each with a delta for every region
          if (!font_.cff2_ || size_ == 0) return give_up();
          const std::int64_t n = stack_[--size_];
          const std::int64_t regions = font_.regions(vsindex_);
          if (n < 0 || n * (regions + 1) > static_cast<std::int64_t>(size_)) return give_up();
          size_ -= static_cast<std::size_t>(n * regions);
          break;
        }
        default:
          // Arithmetic and the rest: not followed.
          return give_up();
      }
    }
    if (depth == 0 && !font_.cff2_) return give_up();  // no endchar
    return false;
  }

  const cff_glyphs& font_;
  const std::optional<cff_glyphs::index>& local_;
  std::size_t limit_;
  std::array<std::int32_t, 513> stack_{};
  std::size_t size_ = 0;
  std::size_t stems_ = 0;
  unsigned vsindex_ = 0;
  std::uint32_t work_ = 0;
  glyph_ink result_ = glyph_ink::nothing;
};

std::uint64_t cff_glyphs::charstring_size(std::uint32_t glyph) const {
  const auto charstring = item(charstrings_, glyph);
  return charstring ? charstring->size() : 0;
}

glyph_ink cff_glyphs::ink(std::uint32_t glyph, std::uint32_t& work) const {
  work = 0;
  if (glyph >= charstrings_.count) return glyph_ink::nothing;
  const auto charstring = item(charstrings_, glyph);
  if (!charstring) return glyph_ink::unknown;
  std::uint64_t fd = 0;
  const auto& t = table_;
  if (fd_select_ != 0 && holds(t, fd_select_, 1)) {
    const auto format = t[fd_select_];
    if (format == 0) {
      if (!holds(t, fd_select_ + 1 + glyph, 1)) return glyph_ink::unknown;
      fd = t[fd_select_ + 1 + glyph];
    } else if (format == 3 || format == 4) {
      const bool wide = format == 4;
      const std::uint64_t count = wide ? be32(t, fd_select_ + 1) : be16(t, fd_select_ + 1);
      const std::uint64_t first = fd_select_ + (wide ? 5 : 3), step = wide ? 6 : 3;
      if (!holds(t, first, count * step + (wide ? 4 : 2))) return glyph_ink::unknown;
      // The last range starting at or before the glyph.
      std::uint64_t low = 0, high = count;
      while (low < high) {
        const auto mid = (low + high) / 2;
        const auto start = wide ? be32(t, first + mid * step) : be16(t, first + mid * step);
        if (start <= glyph) {
          low = mid + 1;
        } else {
          high = mid;
        }
      }
      if (low == 0) return glyph_ink::unknown;
      const auto at = first + (low - 1) * step + (wide ? 4 : 2);
      fd = wide ? be16(t, at) : t[at];
    } else {
      return glyph_ink::unknown;
    }
  }
  static const std::optional<index> no_subrs;
  const auto& local = fd < local_subrs_.size() ? local_subrs_[fd] : no_subrs;
  charstring_run run(*this, local);
  const auto ink = run.ink(*charstring);
  work = run.work();
  return ink;
}

}  // namespace korvasto
