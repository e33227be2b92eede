// Work on several threads whose results are taken in order, as if it had run
// on one: korvasto-cli lists and counts many files at a time and prints them
// in the order of its arguments and of the members of each collection.
#pragma once

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <map>
#include <mutex>
#include <new>
#include <optional>
#include <set>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace korvasto::cli {

// How much work, in units' weights, may be listed and not yet taken: far
// more than the threads hold, so that they can go on with later units while
// an earlier one takes long (a unit of small files takes a millisecond or
// so, and a large font among them fifty); what waits beyond the threads is
// results and units listed ahead.
constexpr std::size_t ordered_window(unsigned jobs) {
  return std::size_t{256} * std::max(1u, jobs);
}

// Hands a part of a unit's work to the other threads: `later(part)` adds
// `part` as a unit of its own, to be worked and taken in its place.
template <typename Unit>
using later_part = std::function<void(Unit)>;

// Maps `work` over the units that `next` lists and hands each result to
// `take`, in the units' order, on the calling thread.
//
// A Unit has `order()`, a key that sorts units as their results are taken,
// and `weight()`, what its result holds (at least 1), as it is listed; it
// may have `early()`: such units are started before the others, whatever
// their keys (the largest work, so that no thread is left alone with it at
// the end). `next` gives units whose keys are those of no unit given before
// nor of a part handed on, and nothing at the end (it is not asked again
// then). It is asked only while the units listed and not taken weigh less
// than ordered_window(jobs), on any thread, one call at a time; it must not
// throw. `work(unit, later)` may hand parts of its unit on through `later`
// (their keys after its own and before the next unit's) so that other
// threads take them up, and then changes `unit` to what it keeps: a unit
// worked again does not hand its parts on twice.
//
// The calling thread works too; up to `jobs` - 1 more threads are started,
// one at a time, only while units wait that no thread is free to take, so
// that a run of one unit starts none. A thread that cannot be started means
// fewer threads. When work runs out of memory (std::bad_alloc), its thread
// ends, unless it is the calling one, and fewer units are worked at once
// from then on: the others finish theirs, and the calling thread works that
// unit again alone, with the memory they gave back; only std::bad_alloc
// from that is the run's. Any other exception from `work` goes to the
// calling thread: it is thrown there in place of the unit's `take`, once the
// units before it are taken. When `take` returns false or throws, no unit is
// started any more; the threads finish the units they hold and end before
// this returns (or the exception goes on).
template <typename Unit, typename Result>
void run_ordered(unsigned jobs, const std::function<std::optional<Unit>()>& next,
                 const std::function<Result(Unit&, const later_part<Unit>&)>& work,
                 const std::function<bool(const Unit&, Result&)>& take) {
  using key = decltype(std::declval<const Unit&>().order());
  enum class state { ready, running, again, done };
  struct slot {
    Unit unit;
    std::optional<Result> result;
    std::exception_ptr error;
    state at = state::ready;
    std::size_t weight = 1;
  };
  jobs = std::max(1u, jobs);
  const std::size_t window = ordered_window(jobs);

  std::mutex mutex;
  // Wakes the calling thread (the front unit is done, work waits, a thread
  // ended) and the other threads (work waits, or the run stops).
  std::condition_variable caller_wakes;
  std::condition_variable helper_wakes;
  std::map<key, slot> listed;  // Listed and not taken.
  std::size_t weight = 0;      // Of `listed`.
  // Of `listed`, not started: the early ones first, then by key.
  std::set<std::pair<bool, key>> ready;
  std::set<key> again;  // Of `listed`, to work again alone.
  bool alone = false;   // One of them is worked, and nothing else.
  bool listing_done = false;
  bool stop = false;
  unsigned allowed = jobs;  // Units worked at once.
  unsigned active = 0;      // Units being worked.
  unsigned idle = 0;        // Threads other than the calling one, waiting.
  unsigned helpers = 0;     // Threads other than the calling one started.
  unsigned spawning = 0;
  bool more_threads = jobs > 1;
  std::mutex threads_mutex;
  std::vector<std::jthread> threads;

  const auto add = [&](Unit&& unit) {
    const auto k = unit.order();
    const std::size_t w = std::max<std::size_t>(1, unit.weight());
    bool early = false;
    if constexpr (requires { unit.early(); }) early = unit.early();
    listed.emplace(k, slot{std::move(unit), {}, {}, state::ready, w});
    weight += w;
    ready.insert({!early, k});
  };
  // Keeps a unit listed ahead, so that a thread taking one knows whether
  // any other waits.
  const auto list_ahead = [&] {
    while (!listing_done && ready.size() < 2 && weight < window) {
      if (auto unit = next()) {
        add(std::move(*unit));
      } else {
        listing_done = true;
      }
    }
  };
  // The unit a thread may start now, if any.
  const auto take_up = [&](bool caller) -> slot* {
    if (alone) return nullptr;
    if (!again.empty()) {
      if (!caller || active != 0) return nullptr;
      auto& s = listed.at(*again.begin());
      again.erase(again.begin());
      alone = true;
      s.at = state::running;
      ++active;
      return &s;
    }
    if (active >= allowed) return nullptr;
    list_ahead();
    if (ready.empty()) return nullptr;
    const auto k = ready.begin()->second;
    // Beyond the window only the front unit starts, which must be done for
    // any to be taken.
    if (weight > window && k != listed.begin()->first) return nullptr;
    ready.erase(ready.begin());
    auto& s = listed.at(k);
    s.at = state::running;
    ++active;
    return &s;
  };
  std::function<void(std::unique_lock<std::mutex>&)> start_helper_if_needed;
  // Units wait: a free thread takes one up, or else a new one is started.
  const auto units_wait = [&](std::unique_lock<std::mutex>& lock) {
    if (ready.empty()) return;
    if (idle > 0) {
      helper_wakes.notify_one();
    } else {
      caller_wakes.notify_one();
      start_helper_if_needed(lock);
    }
  };
  // Works `s` with the lock released; true when its thread is to end.
  const auto work_on = [&](slot& s, std::unique_lock<std::mutex>& lock, bool caller,
                           bool was_alone) {
    const later_part<Unit> later = [&](Unit part) {
      std::unique_lock part_lock(mutex);
      add(std::move(part));
      units_wait(part_lock);
    };
    lock.unlock();
    bool out_of_memory = false;
    try {
      s.result.emplace(work(s.unit, later));
    } catch (const std::bad_alloc&) {
      out_of_memory = true;
    } catch (...) {
      s.error = std::current_exception();
    }
    lock.lock();
    --active;
    if (was_alone) alone = false;
    if (out_of_memory && !was_alone) {
      s.result.reset();
      s.at = state::again;
      again.insert(s.unit.order());
      allowed = std::max(1u, allowed / 2);
      if (active == 0) caller_wakes.notify_one();
      return !caller;
    }
    if (out_of_memory) s.error = std::make_exception_ptr(std::bad_alloc());
    s.at = state::done;
    if (&s == &listed.begin()->second || (!again.empty() && active == 0)) {
      caller_wakes.notify_one();
    }
    units_wait(lock);
    return false;
  };
  const auto helper = [&] {
    std::unique_lock lock(mutex);
    for (;;) {
      if (stop) break;
      if (auto* s = take_up(false)) {
        units_wait(lock);
        if (work_on(*s, lock, false, false)) break;
        continue;
      }
      ++idle;
      helper_wakes.wait(lock);
      --idle;
    }
    --helpers;
    caller_wakes.notify_one();
  };
  start_helper_if_needed = [&](std::unique_lock<std::mutex>& lock) {
    if (stop || !more_threads || alone || !again.empty() || helpers + spawning >= jobs - 1 ||
        ready.size() <= idle) {
      return;
    }
    ++spawning;
    lock.unlock();
    bool started = true;
    try {
      const std::lock_guard threads_lock(threads_mutex);
      threads.emplace_back(helper);
    } catch (const std::system_error&) {
      // The system has no thread, or no stack for one, to spare.
      started = false;
    } catch (const std::bad_alloc&) {
      started = false;
    }
    lock.lock();
    --spawning;
    if (started) {
      ++helpers;
    } else {
      more_threads = false;
    }
    caller_wakes.notify_one();
  };

  // Stops and joins the threads on every way out, an exception included.
  struct stopper {
    std::function<void()> stop_all;
    ~stopper() { stop_all(); }
  } stop_all{[&] {
    {
      std::unique_lock lock(mutex);
      stop = true;
      caller_wakes.wait(lock, [&] { return spawning == 0; });
    }
    helper_wakes.notify_all();
    threads.clear();
  }};
  std::unique_lock lock(mutex);
  for (;;) {
    if (!listed.empty() && listed.begin()->second.at == state::done) {
      auto node = listed.extract(listed.begin());
      weight -= node.mapped().weight;
      lock.unlock();
      auto& s = node.mapped();
      if (s.error) std::rethrow_exception(s.error);
      if (!take(s.unit, *s.result)) return;
      lock.lock();
      units_wait(lock);
      continue;
    }
    const bool again_now = !again.empty();
    if (auto* s = take_up(true)) {
      units_wait(lock);
      work_on(*s, lock, true, again_now);
      continue;
    }
    if (listing_done && listed.empty()) return;
    caller_wakes.wait(lock);
  }
}

}  // namespace korvasto::cli
