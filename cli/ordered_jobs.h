// Work on several threads whose results are taken in order, as if it had run
// on one: korvasto-cli counts many files at a time and prints them in the
// order of its arguments.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace korvasto::cli {

// Runs `work(i)` for every i from 0 to count - 1 on up to `jobs` threads and
// hands each result to `take(i, result)` on the calling thread, in the order
// of i. A thread starts item i only when fewer than `jobs` results wait to be
// taken, so at most about `jobs` items are in memory at once. When `take`
// returns false or throws, no item is started any more; the threads finish
// the items they hold and end before this returns (or the exception goes on).
// `work` must not throw.
template <typename Result>
void run_ordered_jobs(std::size_t count, unsigned jobs,
                      const std::function<Result(std::size_t)>& work,
                      const std::function<bool(std::size_t, Result&)>& take) {
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<std::optional<Result>> done(count);
  std::size_t next = 0;   // The next item a thread may start.
  std::size_t taken = 0;  // Items taken so far.
  bool stop = false;
  const auto worker = [&] {
    for (;;) {
      std::size_t item = 0;
      {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return stop || next == count || next < taken + jobs; });
        if (stop || next == count) return;
        item = next++;
      }
      auto result = work(item);
      {
        const std::lock_guard lock(mutex);
        done[item] = std::move(result);
      }
      changed.notify_all();
    }
  };
  std::vector<std::jthread> threads;
  // Joins the threads on every way out, an exception from `take` included.
  struct stopper {
    std::mutex& mutex;
    std::condition_variable& changed;
    bool& stop;
    std::vector<std::jthread>& threads;
    ~stopper() {
      {
        const std::lock_guard lock(mutex);
        stop = true;
      }
      changed.notify_all();
      threads.clear();
    }
  } stop_all{mutex, changed, stop, threads};
  for (unsigned i = 0; i < jobs && i < count; ++i) threads.emplace_back(worker);
  while (taken < count) {
    Result result;
    {
      std::unique_lock lock(mutex);
      changed.wait(lock, [&] { return done[taken].has_value(); });
      result = std::move(*done[taken]);
      done[taken].reset();
    }
    const bool go_on = take(taken, result);
    {
      const std::lock_guard lock(mutex);
      ++taken;
    }
    changed.notify_all();
    if (!go_on) return;
  }
}

}  // namespace korvasto::cli
