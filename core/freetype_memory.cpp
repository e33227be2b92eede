#include "core/freetype_memory.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include FT_MODULE_H

namespace korvasto {
namespace {

// Each block carries its size in front of it, since FreeType's free does not
// say how large the block was.
constexpr std::size_t header = alignof(std::max_align_t) > sizeof(std::size_t)
                                   ? alignof(std::max_align_t)
                                   : sizeof(std::size_t);

memory_budget& budget_of(FT_Memory memory) { return *static_cast<memory_budget*>(memory->user); }

unsigned char* base_of(void* block) { return static_cast<unsigned char*>(block) - header; }

std::size_t size_of(void* block) {
  std::size_t size = 0;
  std::memcpy(&size, base_of(block), sizeof size);
  return size;
}

// False, and the request noted, when `more` bytes would pass the limit.
bool grant(memory_budget& budget, std::size_t more) {
  if (more <= budget.limit - budget.used && more <= budget.limit - header) return true;
  if (budget.refused == 0) budget.refused = more;
  return false;
}

void* with_size(void* base, std::size_t size) {
  if (!base) return nullptr;
  std::memcpy(base, &size, sizeof size);
  return static_cast<unsigned char*>(base) + header;
}

void* allocate(FT_Memory memory, long size) {
  auto& budget = budget_of(memory);
  const auto bytes = static_cast<std::size_t>(std::max(size, 1L));
  if (!grant(budget, bytes)) return nullptr;
  void* block = with_size(std::malloc(bytes + header), bytes);
  if (block) budget.used += bytes;
  return block;
}

void release(FT_Memory memory, void* block) {
  if (!block) return;
  budget_of(memory).used -= size_of(block);
  std::free(base_of(block));
}

void* reallocate(FT_Memory memory, long, long new_size, void* block) {
  if (!block) return allocate(memory, new_size);
  auto& budget = budget_of(memory);
  const auto old_bytes = size_of(block);
  const auto bytes = static_cast<std::size_t>(std::max(new_size, 1L));
  if (bytes > old_bytes && !grant(budget, bytes - old_bytes)) return nullptr;
  void* moved = with_size(std::realloc(base_of(block), bytes + header), bytes);
  if (moved) budget.used = budget.used - old_bytes + bytes;
  return moved;
}

}  // namespace

limited_library::limited_library(std::size_t limit) {
  budget_.limit = limit;
  memory_.user = &budget_;
  memory_.alloc = allocate;
  memory_.free = release;
  memory_.realloc = reallocate;
  if (FT_New_Library(&memory_, &library_) != 0) throw std::bad_alloc();
  FT_Add_Default_Modules(library_);
}

limited_library::~limited_library() { FT_Done_Library(library_); }

bool limited_library::admits(std::size_t bytes) { return grant(budget_, bytes); }

}  // namespace korvasto
