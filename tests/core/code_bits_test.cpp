#include "core/code_bits.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

namespace korvasto {
namespace {

// Runs that start, end and stop at the edges of the 8,192-code chunks the
// bits are kept in, and codes of chunks never written.
TEST(CodeBits, AgreesWithOneFlagACodeAcrossChunkEdges) {
  const std::vector<code_run> runs{{0, 0},         {63, 64},       {8190, 8193},
                                   {16383, 16383}, {40000, 90000}, {code_bits::end - 2, 0x10FFFF}};
  code_bits bits, other;
  std::vector<bool> held(code_bits::end);
  for (const auto& run : runs) {
    bits.set(run.first, run.last);
    for (auto code = run.first; code <= run.last && code < code_bits::end; ++code)
      held[code] = true;
  }
  other.set(8000, 50000);
  std::size_t size = 0, common = 0;
  std::vector<char_code> visited;
  bits.for_each(0, code_bits::end - 1, [&](char_code code) { visited.push_back(code); });
  std::vector<char_code> expected;
  for (char_code code = 0; code < code_bits::end; ++code) {
    ASSERT_EQ(bits.test(code), held[code]) << code;
    if (!held[code]) continue;
    expected.push_back(code);
    ++size;
    if (code >= 8000 && code <= 50000) ++common;
  }
  EXPECT_FALSE(bits.test(code_bits::end));
  EXPECT_EQ(visited, expected);
  EXPECT_EQ(bits.size(), size);
  EXPECT_EQ(bits.count_common(other), common);
  EXPECT_EQ(other.count_common(bits), common);
  // Counts over ranges that start and end inside words, at their edges, at
  // the edges of chunks and of the halves of a chunk's words.
  for (const auto& [first, last] :
       std::vector<std::pair<char_code, char_code>>{{8190, 8193},
                                                    {1, 62},
                                                    {0, code_bits::end - 1},
                                                    {60, 70},
                                                    {64, 127},
                                                    {8191, 16384},
                                                    {12288, 12351},
                                                    {40001, 89999},
                                                    {45000, 45000},
                                                    {code_bits::end - 3, code_bits::end - 1}}) {
    const auto want =
        static_cast<std::size_t>(std::count(held.begin() + first, held.begin() + last + 1, true));
    EXPECT_EQ(bits.count(first, last), want) << first << "-" << last;
  }
  // next, from each edge, for codes held and not held, with and without a stop.
  for (const char_code from : {0u, 1u, 64u, 65u, 8192u, 8194u, 16384u, 24576u, 90001u}) {
    for (const bool present : {true, false}) {
      for (const char_code stop : {from + 1, from + 8192, code_bits::end}) {
        auto want = from;
        while (want < stop && want < code_bits::end && held[want] != present) ++want;
        EXPECT_EQ(bits.next(from, present, stop), std::min(want, stop))
            << from << " " << present << " " << stop;
      }
    }
  }
  // A code added once is new, and then not.
  EXPECT_TRUE(other.add(123456));
  EXPECT_FALSE(other.add(123456));
  EXPECT_TRUE(other.test(123456));
}

}  // namespace
}  // namespace korvasto
