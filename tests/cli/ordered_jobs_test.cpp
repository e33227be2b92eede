#include "cli/ordered_jobs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <optional>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

namespace korvasto::cli {
namespace {

// A unit of work: the number it stands for, and how many parts after it it
// hands on, one by one, each as a unit of its own.
struct unit {
  int value = 0;
  int parts = 0;
  int order() const { return value; }
  std::size_t weight() const { return unit_weight; }
  static constexpr std::size_t unit_weight = 8;
};
// The units that may be listed ahead and not taken.
std::size_t window_units(unsigned jobs) { return ordered_window(jobs) / unit::unit_weight + 1; }
using later = later_part<unit>;

// Units 0, 10, 20 ... below 10 * count, listed one by one, counting how
// many are listed and not yet taken at most.
struct counted_list {
  int count;
  int parts = 0;  // Each unit's.
  int listed = 0;
  std::atomic<int> taken = 0;
  int most_waiting = 0;
  std::optional<unit> operator()() {
    if (listed == count) return std::nullopt;
    most_waiting = std::max(most_waiting, ++listed - taken);
    return unit{10 * (listed - 1), parts};
  }
};

// Later units are quicker, so that they are done before the earlier ones.
int slow_square(const unit& u) {
  std::this_thread::sleep_for(std::chrono::microseconds((u.value % 7) * 200));
  return u.value * u.value;
}

// Hands on the unit's next part, if it has any left, and keeps the unit
// itself.
void hand_on(unit& u, const later& later) {
  if (u.parts == 0) return;
  later(unit{u.value + 1, u.parts - 1});
  u.parts = 0;
}

TEST(OrderedJobs, TakesEveryResultInOrderWithinTheWindow) {
  for (const unsigned jobs : {1u, 2u, 8u}) {
    counted_list items{200};
    std::vector<int> got;
    run_ordered<unit, int>(
        jobs, [&] { return items(); }, [&](unit& u, const later&) { return slow_square(u); },
        [&](const unit& u, int& result) {
          EXPECT_EQ(result, u.value * u.value);
          got.push_back(u.value);
          ++items.taken;
          return true;
        });
    ASSERT_EQ(got.size(), 200u) << jobs;
    for (int i = 0; i < 200; ++i) EXPECT_EQ(got[i], 10 * i) << jobs;
    EXPECT_LE(static_cast<std::size_t>(items.most_waiting), window_units(jobs)) << jobs;
  }
}

// Parts a unit hands on are worked on other threads and taken in their
// place, between the unit and the next one listed.
TEST(OrderedJobs, PartsHandedOnAreTakenInTheirPlace) {
  for (const unsigned jobs : {1u, 3u, 8u}) {
    counted_list items{40, 5};
    std::vector<int> got;
    std::atomic<int> threads_seen = 0;
    std::mutex seen_mutex;
    std::vector<std::thread::id> seen;
    run_ordered<unit, int>(
        jobs, [&] { return items(); },
        [&](unit& u, const later& later) {
          hand_on(u, later);
          {
            const std::lock_guard lock(seen_mutex);
            if (std::find(seen.begin(), seen.end(), std::this_thread::get_id()) == seen.end()) {
              seen.push_back(std::this_thread::get_id());
              ++threads_seen;
            }
          }
          return slow_square(u);
        },
        [&](const unit& u, int& result) {
          EXPECT_EQ(result, u.value * u.value);
          got.push_back(u.value);
          ++items.taken;
          return true;
        });
    ASSERT_EQ(got.size(), 240u) << jobs;
    for (int i = 0; i < 240; ++i) EXPECT_EQ(got[i], 10 * (i / 6) + i % 6) << jobs;
    EXPECT_LE(threads_seen.load(), static_cast<int>(jobs)) << jobs;
  }
}

// A run of one unit starts no thread: the calling thread works it, and the
// parts it hands on too when there is no other work.
TEST(OrderedJobs, ASingleUnitIsWorkedOnTheCallingThread) {
  counted_list items{1};
  std::thread::id worked_on;
  run_ordered<unit, int>(
      8, [&] { return items(); },
      [&](unit& u, const later&) {
        worked_on = std::this_thread::get_id();
        return u.value;
      },
      [&](const unit&, int&) { return true; });
  EXPECT_EQ(worked_on, std::this_thread::get_id());
}

// A take that returns false ends the run: no unit is listed beyond the
// window, and none taken after it.
TEST(OrderedJobs, StopsWhenTakeSaysSo) {
  for (const unsigned jobs : {1u, 4u}) {
    counted_list items{1000};
    int last = -1;
    run_ordered<unit, int>(
        jobs, [&] { return items(); }, [](unit& u, const later&) { return slow_square(u); },
        [&](const unit& u, int&) {
          last = u.value;
          ++items.taken;
          return u.value < 100;
        });
    EXPECT_EQ(last, 100) << jobs;
    EXPECT_LE(static_cast<std::size_t>(items.listed), 11 + window_units(jobs)) << jobs;
  }
}

// A worker's exception reaches the calling thread in the unit's place,
// after the units before it are taken; the threads are joined first.
TEST(OrderedJobs, AnExceptionFromTheWorkIsThrownInItsPlace) {
  for (const unsigned jobs : {1u, 4u}) {
    counted_list items{100, 2};
    std::vector<int> got;
    const auto run = [&] {
      run_ordered<unit, int>(
          jobs, [&] { return items(); },
          [](unit& u, const later& later) {
            hand_on(u, later);
            if (u.value == 371) throw std::runtime_error("unit 371");
            return slow_square(u);
          },
          [&](const unit& u, int&) {
            got.push_back(u.value);
            ++items.taken;
            return true;
          });
    };
    EXPECT_THROW(run(), std::runtime_error) << jobs;
    ASSERT_EQ(got.size(), 37u * 3 + 1) << jobs;
    EXPECT_EQ(got.back(), 370) << jobs;
  }
}

// Waits until `done()`, or ten seconds: a run that never gets there fails
// its test rather than hanging.
template <typename Done>
void wait_until(const Done& done) {
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!done() && std::chrono::steady_clock::now() < give_up) std::this_thread::yield();
}

// Work that runs out of memory while other units are worked is done again
// once they are done, on the calling thread, alone; its thread ends. Alone,
// running out of memory is the run's.
TEST(OrderedJobs, WorkOutOfMemoryIsDoneAgainAlone) {
  const auto caller = std::this_thread::get_id();
  counted_list items{60, 1};
  std::vector<int> got;
  std::atomic<int> working = 0;
  std::atomic<int> refused = 0;
  std::mutex refused_mutex;
  std::set<int> refused_units;
  run_ordered<unit, int>(
      4, [&] { return items(); },
      [&](unit& u, const later& later) {
        hand_on(u, later);
        // Unit 50 and its part 51, handed on just now, are worked at once
        // the first time: each waits for the other, not for a time, since a
        // sleep shorter than the system's tick may not sleep at all (as on
        // Windows), and then no two units would overlap.
        int others = working++;
        if (u.value == 51) wait_until([&] { return refused.load() > 0; });
        if (u.value == 50 && refused.load() == 0) {
          wait_until([&] { return working.load() > 1; });
          others = working.load() - 1;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(300));
        if (u.value % 100 == 50 && others > 0) {
          --working;
          ++refused;
          const std::lock_guard lock(refused_mutex);
          refused_units.insert(u.value);
          throw std::bad_alloc();
        }
        {
          const std::lock_guard lock(refused_mutex);
          if (refused_units.count(u.value) != 0) {
            EXPECT_EQ(std::this_thread::get_id(), caller) << u.value;
            EXPECT_EQ(others, 0) << u.value;
          }
        }
        --working;
        return u.value * u.value;
      },
      [&](const unit& u, int& result) {
        EXPECT_EQ(result, u.value * u.value);
        got.push_back(u.value);
        ++items.taken;
        return true;
      });
  ASSERT_EQ(got.size(), 120u);
  for (int i = 0; i < 120; ++i) EXPECT_EQ(got[i], 10 * (i / 2) + i % 2);
  EXPECT_GE(refused.load(), 1);

  counted_list one{1};
  const auto run_one = [&] {
    run_ordered<unit, int>(
        1, [&] { return one(); }, [](unit&, const later&) -> int { throw std::bad_alloc(); },
        [](const unit&, int&) { return true; });
  };
  EXPECT_THROW(run_one(), std::bad_alloc);
}

}  // namespace
}  // namespace korvasto::cli
