// A font file read through a memory map, so that FreeType and the 'cmap'
// reader use its bytes where they lie instead of copying them into fresh
// memory: the pages of the file are shared with the system's cache, and a
// copy of a table costs a page fault a page.
//
// Another program may shorten the file while it is mapped; a read past the
// new end would then end the process with SIGBUS. Such a page is replaced by
// one of zeros instead, and `changed()` tells, so that the reader can refuse
// what it read as a file that changed under it.
#pragma once

#include <cstddef>
#include <cstdio>
#include <memory>
#include <span>

namespace korvasto {

class mapped_file {
 public:
  // Maps the first `size` bytes of the open regular file `file`. Nothing (a
  // null pointer) when the system cannot map it, when too many files are
  // mapped at once, or on a system without maps: the caller then reads the
  // file as a stream. A file mapped already, unchanged in size and time,
  // shares that map: the threads that count the members of one collection
  // then fault its pages in once, and unmapping it, which stops every
  // thread of the process for a moment, happens once.
  static std::shared_ptr<mapped_file> map(std::FILE* file, std::size_t size);

  // For `map` only.
  struct made_by_map {
    std::size_t slot;
  };
  mapped_file(const unsigned char* base, std::size_t size, made_by_map key)
      : base_(base), size_(size), slot_(key.slot) {}
  ~mapped_file();
  mapped_file(const mapped_file&) = delete;
  mapped_file& operator=(const mapped_file&) = delete;

  std::span<const unsigned char> bytes() const { return {base_, size_}; }

  // True once a read found part of the file gone (it was shortened while
  // mapped); what was read there were zeros.
  bool changed() const;

 private:
  const unsigned char* base_;
  std::size_t size_;
  std::size_t slot_;  // Its place among the maps the SIGBUS handler knows.
};

}  // namespace korvasto
