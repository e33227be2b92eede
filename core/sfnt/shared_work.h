// What the faces of one file work out once from a table they share: a
// collection's members mostly share their outlines, and the jobs that count
// them on several threads share this, through every duplicate of the file.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <tuple>

namespace korvasto {

class shared_work {
 public:
  // The one `T` for the table `tag` of `length` bytes at `offset` (where the
  // file's directory places it), made empty the first time it is asked for. A tag is only
  // ever asked for with one `T`. Safe on several threads; what `T` holds
  // takes its own turns.
  template <class T>
  std::shared_ptr<T> of(std::uint32_t tag, std::uint64_t offset, std::uint64_t length) {
    const std::lock_guard lock(mutex_);
    auto& slot = items_[{tag, offset, length}];
    if (!slot) slot = std::make_shared<T>();
    return std::static_pointer_cast<T>(slot);
  }

 private:
  std::mutex mutex_;
  std::map<std::tuple<std::uint32_t, std::uint64_t, std::uint64_t>, std::shared_ptr<void>> items_;
};

}  // namespace korvasto
