// Work on several threads whose results are taken in order, as if it had run
// on one: korvasto-cli counts many faces at a time and prints them in the
// order of its arguments and of the members of each collection.
#pragma once

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <new>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace korvasto::cli {

// How many items may be listed and not yet taken: wider than the threads, so
// that they can go on with later items while an earlier one takes long;
// what waits beyond the threads is results and items listed ahead.
constexpr std::size_t ordered_window(unsigned jobs) { return std::size_t{4} * std::max(1u, jobs); }

// Maps `work` over the items that `next` lists and hands each result to
// `take`, in the order listed, on the calling thread. `next` (on the calling
// thread) gives the items one by one, nothing at the end, and is not asked
// again then; it is asked only while fewer than ordered_window(jobs) items
// are listed and not taken.
// `work(thread, item)` runs on up to `jobs` threads (`thread`, 0 to jobs - 1,
// tells which, for what the work keeps per thread); with `jobs` 1, or when a
// single item is listed in all, it runs on the calling thread and no thread
// is started. A thread that cannot be started means fewer threads, and with
// none the calling thread does the work itself. A thread whose work runs
// out of memory (a thread's first allocation takes a heap of its own, which
// an address-space limit may refuse) ends, and the calling thread does that
// item again, with the same `thread`, and the items no thread is left for.
// Any other exception from `work` goes to the calling thread (as does
// std::bad_alloc from the work it does itself): it is thrown there in place
// of the item's `take`, once the items before it are taken. When `take`
// returns false or throws, or `next` throws, no item is started any more;
// the threads finish the items they hold and end before this returns (or
// the exception goes on).
template <typename Item, typename Result>
void run_ordered(unsigned jobs, const std::function<std::optional<Item>()>& next,
                 const std::function<Result(unsigned, Item&)>& work,
                 const std::function<bool(const Item&, Result&)>& take) {
  const std::size_t window = ordered_window(jobs);
  struct slot {
    Item item;
    std::optional<Result> result;
    std::exception_ptr error;
    bool done = false;
    // The thread ran out of memory for the item and ended: the calling
    // thread does it again as `thread`.
    std::optional<unsigned> again;
  };
  const auto run_one = [&](unsigned thread, slot& s) {
    try {
      s.result.emplace(work(thread, s.item));
    } catch (...) {
      s.error = std::current_exception();
    }
  };
  const auto take_one = [&](slot& s) {
    if (s.error) std::rethrow_exception(s.error);
    return take(s.item, *s.result);
  };

  // Listed and not taken, the next to take first. A deque keeps the slots
  // where they are while items are added at the back and taken at the front.
  std::deque<slot> listed;
  std::optional<Item> item = next();
  if (!item) return;
  listed.push_back(slot{std::move(*item), {}, {}, false, {}});
  item = jobs > 1 ? next() : std::nullopt;
  if (!item) {
    // One at a time on this thread: list, work, take.
    for (bool listing_done = jobs > 1; !listed.empty();) {
      run_one(0, listed.front());
      const bool go_on = take_one(listed.front());
      listed.pop_front();
      if (!go_on || listing_done) return;
      if (auto more = next()) {
        listed.push_back(slot{std::move(*more), {}, {}, false, {}});
      } else {
        listing_done = true;
      }
    }
    return;
  }

  std::mutex mutex;
  // Wakes the threads when an item may start, and this thread when the
  // next item to take is done: each waits only for its own.
  std::condition_variable can_start;
  std::condition_variable front_done;
  std::size_t started = 0;  // Of `listed`, from the front.
  std::size_t working = 0;  // Threads that have not ended.
  bool stop = false;
  const auto worker = [&](unsigned thread) {
    for (bool ends = false; !ends;) {
      slot* s = nullptr;
      {
        std::unique_lock lock(mutex);
        can_start.wait(lock, [&] { return stop || started < listed.size(); });
        if (stop) break;
        s = &listed[started++];
      }
      try {
        s->result.emplace(work(thread, s->item));
      } catch (const std::bad_alloc&) {
        s->again = thread;
        ends = true;
      } catch (...) {
        s->error = std::current_exception();
      }
      bool front = false;
      {
        const std::lock_guard lock(mutex);
        s->done = true;
        front = s == &listed.front();
      }
      if (front) front_done.notify_one();
    }
    {
      const std::lock_guard lock(mutex);
      --working;
    }
    front_done.notify_one();
  };
  std::vector<std::jthread> threads;
  bool more_threads = true;
  // Joins the threads on every way out, an exception included.
  struct stopper {
    std::mutex& mutex;
    std::condition_variable& can_start;
    bool& stop;
    std::vector<std::jthread>& threads;
    ~stopper() {
      {
        const std::lock_guard lock(mutex);
        stop = true;
      }
      can_start.notify_all();
      threads.clear();
    }
  } stop_all{mutex, can_start, stop, threads};
  // Adds the item listed to the window, and a thread for it while there
  // are fewer than items. Only this thread changes `listed` and `threads`.
  const auto add = [&](Item&& added) {
    {
      const std::lock_guard lock(mutex);
      listed.push_back(slot{std::move(added), {}, {}, false, {}});
    }
    can_start.notify_one();
    if (more_threads && threads.size() < jobs && threads.size() < listed.size()) {
      try {
        {
          const std::lock_guard lock(mutex);
          ++working;
        }
        threads.emplace_back(worker, static_cast<unsigned>(threads.size()));
      } catch (const std::system_error&) {
        // The system has no thread, or no stack for one, to spare.
        more_threads = false;
      } catch (const std::bad_alloc&) {
        more_threads = false;
      }
      if (!more_threads) {
        const std::lock_guard lock(mutex);
        --working;
      }
    }
  };
  add(std::move(*item));
  bool listing_done = false;
  for (;;) {
    // Sizes of `listed` are read here without the lock: only this thread
    // changes them.
    while (!listing_done && listed.size() < window) {
      if (auto more = next()) {
        add(std::move(*more));
      } else {
        listing_done = true;
      }
    }
    slot* front = nullptr;
    {
      std::unique_lock lock(mutex);
      front_done.wait(lock, [&] { return listed.front().done || working == 0; });
      front = &listed.front();
      if (!front->done) {
        // No thread is left: this one works on the front item, which none
        // has started.
        more_threads = false;
        started = 1;
        lock.unlock();
        run_one(0, *front);
        lock.lock();
        front->done = true;
      }
    }
    if (const auto thread = front->again) {
      more_threads = false;
      run_one(*thread, *front);
    }
    // Done, the front slot is left alone by the threads until it is taken.
    const bool go_on = take_one(*front);
    {
      const std::lock_guard lock(mutex);
      listed.pop_front();
      --started;
    }
    if (!go_on || (listing_done && listed.empty())) return;
  }
}

}  // namespace korvasto::cli
