// A FreeType library whose allocations stop at a fixed total, so that no font
// can make FreeType unpack or load more than that: a WOFF file may claim to
// unpack to gigabytes, and a sparse file may declare a 'cmap' of a gigabyte,
// and FreeType would allocate (and zero) all of it.
#pragma once

#include <ft2build.h>

#include <cstddef>
#include <memory>
#include FT_FREETYPE_H
#include FT_SYSTEM_H

namespace korvasto {

// What a font may make FreeType hold at once. The largest real CJK fonts take
// a few tens of megabytes unpacked, so this leaves them room and keeps a
// program under 256 MB. (A WOFF2 file is unpacked before FreeType reads it,
// under a limit of its own: see woff2_unpack.h.)
inline constexpr std::size_t freetype_memory_limit = std::size_t{128} << 20;

// The bytes a library's allocations hold, and the first request refused.
struct memory_budget {
  std::size_t limit = freetype_memory_limit;
  std::size_t used = 0;
  std::size_t refused = 0;  // The size of the first request refused; 0: none yet.
};

// A library, its allocator and the budget that allocator keeps. Not movable:
// FreeType holds pointers to the allocator.
class limited_library {
 public:
  // Throws std::bad_alloc when FreeType cannot start.
  explicit limited_library(std::size_t limit = freetype_memory_limit);
  limited_library(const limited_library&) = delete;
  limited_library& operator=(const limited_library&) = delete;
  ~limited_library();

  FT_Library get() const { return library_; }
  const memory_budget& budget() const { return budget_; }
  // Forgets a refused request, so that what the next face asks is judged on
  // its own.
  void forget_refusal() { budget_.refused = 0; }
  // False, and the request noted as refused, when FreeType could not have
  // allocated `bytes` more now. A table read where it lies in memory is
  // judged as if FreeType had loaded it, so that a font is refused or not
  // whichever way its file is read.
  bool admits(std::size_t bytes);

 private:
  memory_budget budget_;
  FT_MemoryRec_ memory_{};
  FT_Library library_ = nullptr;
};

}  // namespace korvasto
