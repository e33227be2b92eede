#include "cli/thread_memory.h"

#include <cstddef>
#include <memory>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace korvasto::cli {

#ifdef __GLIBC__
namespace {

// What one face of the largest collections installed takes at a time
// (FreeType's copies of the tables it loads), with room to spare.
constexpr std::size_t face_memory = std::size_t{16} << 20;

// Stores the reserved block, so that it is not found unused and left out.
thread_local char* volatile reserved = nullptr;

}  // namespace
#endif

void keep_freed_memory() {
#ifdef __GLIBC__
  // The largest block the allocator takes from a thread's heap rather than
  // mapping it by itself; a thread's heap holds 64 MiB.
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
  mallopt(M_TRIM_THRESHOLD, 1 << 30);
#endif
}

void reserve_thread_memory() {
#ifdef __GLIBC__
  // Untouched, the block costs no memory until the faces use it.
  const auto block = std::make_unique_for_overwrite<char[]>(face_memory);
  reserved = block.get();
#endif
}

}  // namespace korvasto::cli
