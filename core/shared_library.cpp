#include "core/shared_library.h"

#include <dlfcn.h>

namespace korvasto {
namespace {

std::string last_dl_error() {
  const char* text = dlerror();
  return text ? text : "unknown error";
}

}  // namespace

// RTLD_LOCAL: the library's symbols, and those of the C++ library it brings,
// stay its own, and never take the place of the program's. RTLD_NODELETE:
// closing it at exit leaves it loaded, so that what it keeps for the whole
// run (fontconfig's caches) is still reachable then, as in a program linked
// with it.
shared_library::shared_library(const char* soname)
    : handle_(dlopen(soname, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE)) {
  if (!handle_) failure_ = last_dl_error();
}

void* shared_library::address(const char* name) {
  if (!handle_) return nullptr;
  dlerror();
  void* found = dlsym(handle_.get(), name);
  if (!found && failure_.empty()) failure_ = last_dl_error();
  return found;
}

void shared_library::closer::operator()(void* handle) const { dlclose(handle); }

}  // namespace korvasto
