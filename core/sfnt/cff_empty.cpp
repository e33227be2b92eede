#include "core/sfnt/cff_empty.h"

#include <mutex>
#include <optional>
#include <string>

#include "core/file_error.h"
#include "core/sfnt/big_endian.h"
#include "core/sfnt/cff.h"

namespace korvasto {
namespace {

// The work a face's glyphs may take: real charstrings draw within tens of
// operators, read once, while subroutines can make a few bytes cost far
// more; so the whole is bounded by the bytes of the glyphs' charstrings.
constexpr std::uint64_t work_per_byte = 16;
constexpr std::uint64_t work_floor = std::uint64_t{1} << 22;

// One table as the faces sharing it have read it, under `turn`.
struct shared_cff {
  std::mutex turn;
  bool read = false;
  // The reason the table could not be read, as sfnt_face::table threw it.
  std::optional<std::string> failure;
  std::vector<std::uint8_t> bytes;
  std::optional<cff_glyphs> glyphs;
  // Each glyph's answer once run, by glyph id: 0 when not yet run, else
  // its work shifted by 2, or'ed with its glyph_ink plus one.
  std::vector<std::uint32_t> answers;
};

}  // namespace

glyph_emptiness empty_cff_glyphs(const sfnt_face& face, bool cff2,
                                 const std::vector<std::uint32_t>& glyphs) {
  const char* const name = cff2 ? "CFF2" : "CFF ";
  const auto place = face.place(name);
  // A face that maps no character to a glyph has nothing to read.
  if (!place || glyphs.empty()) return {};
  const auto shared = face.file().shared().of<shared_cff>(place->tag, place->offset, place->length);
  // The faces take turns: the first reads the table and runs the glyphs,
  // the others find them run. A collection's faces mostly map the same
  // glyphs, so a turn that follows costs a look-up a glyph.
  const std::lock_guard lock(shared->turn);
  if (!shared->read) {
    try {
      auto bytes = face.table(name);
      if (bytes) shared->bytes = std::move(*bytes);
    } catch (const file_error& e) {
      shared->failure = e.reason();
    }
    shared->read = true;
    if (!shared->failure) shared->glyphs = cff_glyphs::read(shared->bytes, cff2);
  }
  if (shared->failure) throw face.error(*shared->failure);
  const std::string table = std::string("its '") + name + "' ";
  if (!shared->glyphs) return {table + "table cannot be read", {}};
  const auto& font = *shared->glyphs;
  auto& answers = shared->answers;
  if (!glyphs.empty() && answers.size() <= glyphs.back()) answers.resize(glyphs.back() + 1, 0);
  std::uint64_t work_left = work_floor;
  for (const auto g : glyphs) work_left += work_per_byte * font.charstring_size(g);
  glyph_emptiness out;
  for (const auto g : glyphs) {
    auto& answer = answers[g];
    if (answer == 0) {
      std::uint32_t work = 0;
      const auto ink = font.ink(g, work);
      answer = work << 2 | (static_cast<std::uint32_t>(ink) + 1);
    }
    const std::uint64_t work = answer >> 2;
    if (work > work_left) {
      return {table + "charstrings take far more work to read than their bytes hold", {}};
    }
    work_left -= work;
    if (static_cast<glyph_ink>((answer & 3) - 1) == glyph_ink::nothing) out.empty.push_back(g);
  }
  return out;
}

}  // namespace korvasto
