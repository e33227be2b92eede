// Work on several threads whose results are taken in order, as if it had run
// on one: korvasto-cli counts the faces of many files at a time and prints
// them in the order of its arguments and of the members of each collection.
#pragma once

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

namespace korvasto::cli {

// Tells how many items a group holds, item 0 included; less than 1 counts as
// 1. Called at most once, by the work on item 0 of the group.
using group_size_sink = std::function<void(std::size_t)>;

// Runs the items of `groups` groups on up to `jobs` threads and hands each
// result to `take(group, item, result)` on the calling thread, in the order
// of the groups and of the items within each. How many items a group holds
// is learnt from its item 0: `work(thread, group, 0, sized)` tells it
// through `sized` (or the group holds item 0 alone), and the group's later
// items `work(thread, group, i, sized)` start only then, on any thread,
// while item 0 may still be at work. At most `jobs` items are at work at
// once, on no more threads than there are items known. Items start in
// order, the earliest first, and only within 4 × `jobs` items of the next
// one to be taken, counted in the order known when they start (items of
// later groups may start while a group's size is unknown), so at most about
// 5 × `jobs` results wait to be taken. When `take` returns false or throws,
// no item is started any more; the threads finish the items they hold and
// end before this returns (or the exception goes on). `work` must not
// throw. `thread` (0 to jobs - 1) tells which thread runs the item, for
// what the work keeps per thread.
template <typename Result>
void run_ordered_groups(
    std::size_t groups, unsigned jobs,
    const std::function<Result(unsigned, std::size_t, std::size_t, const group_size_sink&)>& work,
    const std::function<bool(std::size_t, std::size_t, Result&)>& take) {
  if (groups == 0) return;
  // Wider than the threads, so that they can go on with later items while
  // an earlier one takes long; what waits is only results.
  const std::size_t window = std::size_t{4} * std::max(1u, jobs);
  struct group {
    std::size_t size = 1;
    bool sized = false;       // Item 0 has told the size.
    std::size_t started = 0;  // Items started, the earliest.
  };
  std::mutex mutex;
  // Wakes the threads, when an item may start, and the caller, when the
  // next item to be taken is done: each waits only for its own.
  std::condition_variable can_start;
  std::condition_variable head_done;
  std::vector<group> state(groups);
  std::map<std::pair<std::size_t, std::size_t>, Result> done;
  const std::size_t most_threads = std::max(1u, jobs);
  // Threads are started as there are items for them: one for each group at
  // first, more as the groups tell their sizes.
  std::size_t wanted_threads = std::min(groups, most_threads);
  std::size_t head_group = 0;  // The next item to be taken.
  std::size_t head_item = 0;
  bool stop = false;
  // The earliest item not started yet, when it lies within the window of the
  // items not taken yet, counted in the order known now (a group whose size
  // is unknown counts as its item 0).
  const auto next_item = [&]() -> std::optional<std::pair<std::size_t, std::size_t>> {
    std::size_t ahead = 0;  // Items not taken before group g.
    for (std::size_t g = head_group; g < groups && ahead < window; ++g) {
      const auto& s = state[g];
      const std::size_t first = g == head_group ? head_item : 0;
      if (s.started == 0) return std::pair{g, std::size_t{0}};
      if (s.sized && s.started < s.size) {
        if (ahead + (s.started - first) < window) return std::pair{g, s.started};
        return std::nullopt;
      }
      ahead += (s.sized ? s.size : 1) - first;
    }
    return std::nullopt;
  };
  const auto worker = [&](unsigned thread) {
    for (;;) {
      std::pair<std::size_t, std::size_t> item;
      {
        std::unique_lock lock(mutex);
        std::optional<std::pair<std::size_t, std::size_t>> next;
        can_start.wait(lock, [&] { return stop || head_group == groups || (next = next_item()); });
        if (stop || head_group == groups) return;
        item = *next;
        ++state[item.first].started;
      }
      const auto [g, i] = item;
      const group_size_sink sized = [&, g = g, i = i](std::size_t size) {
        if (i != 0) return;
        {
          const std::lock_guard lock(mutex);
          if (state[g].sized) return;
          state[g].size = std::max<std::size_t>(size, 1);
          state[g].sized = true;
          wanted_threads = std::min(most_threads, wanted_threads + (state[g].size - 1));
        }
        can_start.notify_all();
        head_done.notify_one();
      };
      auto result = work(thread, g, i, sized);
      bool head = false;
      {
        const std::lock_guard lock(mutex);
        // An item 0 that never told leaves its group at one item.
        if (i == 0) state[g].sized = true;
        done.emplace(item, std::move(result));
        head = g == head_group && i == head_item;
      }
      if (head) head_done.notify_one();
    }
  };
  std::vector<std::jthread> threads;
  // Joins the threads on every way out, an exception from `take` included.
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
  for (;;) {
    std::pair<std::size_t, std::size_t> item;
    Result result;
    std::size_t more_threads = 0;
    {
      std::unique_lock lock(mutex);
      item = {head_group, head_item};
      head_done.wait(lock,
                     [&] { return done.count(item) != 0 || wanted_threads > threads.size(); });
      more_threads = wanted_threads - threads.size();
      if (more_threads == 0) {
        const auto at = done.find(item);
        result = std::move(at->second);
        done.erase(at);
      }
    }
    if (more_threads > 0) {
      // Only this thread changes `threads`.
      while (more_threads-- > 0) {
        threads.emplace_back(worker, static_cast<unsigned>(threads.size()));
      }
      continue;
    }
    const bool go_on = take(item.first, item.second, result);
    bool finished = false;
    {
      const std::lock_guard lock(mutex);
      // Item 0 is taken only once it is done, so the size is known by now.
      if (++head_item == state[head_group].size) {
        ++head_group;
        head_item = 0;
      }
      finished = head_group == groups;
    }
    // One more item fits in the window.
    can_start.notify_one();
    if (!go_on || finished) return;
  }
}

}  // namespace korvasto::cli
