// A shared library opened by its soname at run time, for the libraries that
// only some runs use: a run that does not need one never loads it, nor pays
// for its pages.
#pragma once

#include <memory>
#include <string>

namespace korvasto {

class shared_library {
 public:
  // Opens `soname`, with every symbol bound now; when it cannot be opened,
  // failure() says why.
  explicit shared_library(const char* soname);

  // The function `name` of the library as a `Function` (a function pointer
  // type); nullptr when there is none, or no library, and failure() says why.
  template <class Function>
  Function function(const char* name) {
    return reinterpret_cast<Function>(address(name));
  }

  // dlerror's account of the first thing that failed; empty while nothing has.
  const std::string& failure() const { return failure_; }

 private:
  void* address(const char* name);

  struct closer {
    void operator()(void* handle) const;
  };
  std::unique_ptr<void, closer> handle_;
  std::string failure_;
};

}  // namespace korvasto
