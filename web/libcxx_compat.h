// What the core uses of C++20 that the libc++ of Debian's emscripten (LLVM
// 14) lacks, given for the page's build alone, which includes this first in
// every file. Each part stands only while the library has none of its own.
#pragma once

#include <memory>
#include <type_traits>

#if !defined(__cpp_lib_smart_ptr_for_overwrite)
namespace std {
// An array left uninitialised, as the standard's: the caller writes it
// before it reads it.
template <class T>
requires is_unbounded_array_v<T> unique_ptr<T> make_unique_for_overwrite(size_t n) {
  return unique_ptr<T>(new remove_extent_t<T>[n]);
}
}  // namespace std
#endif
