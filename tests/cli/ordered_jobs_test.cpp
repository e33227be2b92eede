#include "cli/ordered_jobs.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <stdexcept>
#include <thread>
#include <vector>

namespace korvasto::cli {
namespace {

// Items 0 to count - 1, listed one by one, counting how many are listed
// and not yet taken at most.
struct counted_list {
  int count;
  int listed = 0;
  int taken = 0;
  int most_waiting = 0;
  std::optional<int> operator()() {
    if (listed == count) return std::nullopt;
    most_waiting = std::max(most_waiting, ++listed - taken);
    return listed - 1;
  }
};

// Later items are quicker, so that they are done before the earlier ones.
int slow_square(int item) {
  std::this_thread::sleep_for(std::chrono::microseconds((item % 7) * 200));
  return item * item;
}

TEST(OrderedJobs, TakesEveryResultInOrderWithinTheWindow) {
  for (const unsigned jobs : {1u, 2u, 8u}) {
    counted_list items{200};
    std::vector<int> got;
    std::atomic<unsigned> highest_thread = 0;
    run_ordered<int, int>(
        jobs, [&] { return items(); },
        [&](unsigned thread, int& item) {
          highest_thread = std::max(highest_thread.load(), thread);
          return slow_square(item);
        },
        [&](const int& item, int& result) {
          EXPECT_EQ(result, item * item);
          got.push_back(item);
          ++items.taken;
          return true;
        });
    ASSERT_EQ(got.size(), 200u) << jobs;
    for (int i = 0; i < 200; ++i) EXPECT_EQ(got[i], i) << jobs;
    EXPECT_LE(static_cast<std::size_t>(items.most_waiting), ordered_window(jobs)) << jobs;
    EXPECT_LT(highest_thread.load(), jobs);
  }
}

TEST(OrderedJobs, ASingleItemIsWorkedOnTheCallingThread) {
  counted_list items{1};
  std::thread::id worked_on;
  run_ordered<int, int>(
      8, [&] { return items(); },
      [&](unsigned, int& item) {
        worked_on = std::this_thread::get_id();
        return item;
      },
      [&](const int&, int&) { return true; });
  EXPECT_EQ(worked_on, std::this_thread::get_id());
}

// A take that returns false ends the run: no item is listed beyond the
// window, and none taken after it.
TEST(OrderedJobs, StopsWhenTakeSaysSo) {
  for (const unsigned jobs : {1u, 4u}) {
    counted_list items{1000};
    int last = -1;
    run_ordered<int, int>(
        jobs, [&] { return items(); }, [](unsigned, int& item) { return slow_square(item); },
        [&](const int& item, int&) {
          last = item;
          ++items.taken;
          return item < 10;
        });
    EXPECT_EQ(last, 10) << jobs;
    EXPECT_LE(static_cast<std::size_t>(items.listed), 11 + ordered_window(jobs)) << jobs;
  }
}

// A worker's exception reaches the calling thread in the item's place,
// after the items before it are taken; the threads are joined first.
TEST(OrderedJobs, AnExceptionFromTheWorkIsThrownInItsPlace) {
  for (const unsigned jobs : {1u, 4u}) {
    counted_list items{100};
    std::vector<int> got;
    const auto run = [&] {
      run_ordered<int, int>(
          jobs, [&] { return items(); },
          [](unsigned, int& item) {
            if (item == 37) throw std::runtime_error("item 37");
            return slow_square(item);
          },
          [&](const int& item, int&) {
            got.push_back(item);
            ++items.taken;
            return true;
          });
    };
    EXPECT_THROW(run(), std::runtime_error) << jobs;
    ASSERT_EQ(got.size(), 37u) << jobs;
    EXPECT_EQ(got.back(), 36) << jobs;
  }
}

// A thread that runs out of memory ends; the calling thread does its item
// again, as the same `thread`, and the rest when no thread is left.
TEST(OrderedJobs, AThreadOutOfMemoryLeavesItsWorkToTheCallingThread) {
  const auto caller = std::this_thread::get_id();
  counted_list items{60};
  std::vector<int> got;
  std::atomic<int> refused = 0;
  run_ordered<int, int>(
      3, [&] { return items(); },
      [&](unsigned, int& item) {
        if (std::this_thread::get_id() != caller && item % 10 == 5) {
          ++refused;
          throw std::bad_alloc();
        }
        return slow_square(item);
      },
      [&](const int& item, int& result) {
        EXPECT_EQ(result, item * item);
        got.push_back(item);
        ++items.taken;
        return true;
      });
  ASSERT_EQ(got.size(), 60u);
  for (int i = 0; i < 60; ++i) EXPECT_EQ(got[i], i);
  EXPECT_GE(refused.load(), 1);
  EXPECT_LE(refused.load(), 3);  // Each thread ends at its first.

  // On the calling thread itself it is the caller's to handle.
  counted_list one{1};
  const auto run_one = [&] {
    run_ordered<int, int>(
        1, [&] { return one(); }, [](unsigned, int&) -> int { throw std::bad_alloc(); },
        [](const int&, int&) { return true; });
  };
  EXPECT_THROW(run_one(), std::bad_alloc);
}

}  // namespace
}  // namespace korvasto::cli
