// Which glyphs of a 'CFF ' or 'CFF2' table draw nothing. A charstring is run
// only as far as it takes to see whether it draws: operands are kept for
// their count and for subroutine numbers, hints for the length of their
// masks, and the first line or curve ends the run.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace korvasto {

enum class glyph_ink {
  draws,
  nothing,  // no line or curve before its end
  unknown,  // broken, or beyond what is followed: taken as drawing
};

// How glyph `glyph` of the table fares: `cff2` for a 'CFF2' table. A glyph
// the table holds no charstring for draws nothing.
class cff_glyphs {
 public:
  // Nothing when the table's header, indexes or dictionaries cannot be
  // read, or its charstrings are not Type 2.
  static std::optional<cff_glyphs> read(std::span<const std::uint8_t> table, bool cff2);

  // `work` is set to the operators and operands read: at most
  // glyph_work_limit, past which the glyph is unknown.
  glyph_ink ink(std::uint32_t glyph, std::uint32_t& work) const;
  static constexpr std::uint32_t glyph_work_limit = 1 << 16;
  // The bytes of the glyph's charstring; 0 for a glyph without one.
  std::uint64_t charstring_size(std::uint32_t glyph) const;

 private:
  struct index {
    std::uint64_t count = 0;
    std::uint64_t offsets = 0;  // where the offsets start
    unsigned offset_size = 0;
    std::uint64_t data = 0;  // where the data start, less one
    std::uint64_t end = 0;   // one past the index
  };
  static std::optional<index> read_index(std::span<const std::uint8_t> table, std::uint64_t at,
                                         bool cff2);
  std::optional<std::span<const std::uint8_t>> item(const index& in, std::uint64_t i) const;
  std::optional<index> private_subrs(std::span<const std::uint8_t> dict) const;
  unsigned regions(unsigned vsindex) const;

  std::span<const std::uint8_t> table_;
  bool cff2_ = false;
  index charstrings_;
  index global_subrs_;
  // The local subroutines of each font dictionary (one when not CID-keyed).
  std::vector<std::optional<index>> local_subrs_;
  std::uint64_t fd_select_ = 0;  // 0: every glyph uses dictionary 0
  std::uint64_t variation_store_ = 0;
  friend class charstring_run;
};

}  // namespace korvasto
