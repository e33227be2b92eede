#include "core/code_runs.h"

#include <gtest/gtest.h>

namespace korvasto {
namespace {

using runs = std::vector<code_run>;

std::vector<std::pair<char_code, char_code>> pairs(const runs& of) {
  std::vector<std::pair<char_code, char_code>> out;
  for (const auto& run : of) out.emplace_back(run.first, run.last);
  return out;
}

TEST(CodeRuns, WithoutCutsOutWhatTheOtherHolds) {
  const struct {
    runs a, b, without;
  } cases[] = {
      {{}, {{1, 9}}, {}},
      {{{1, 9}}, {}, {{1, 9}}},
      {{{1, 9}}, {{1, 9}}, {}},
      {{{1, 9}}, {{3, 4}, {6, 7}}, {{1, 2}, {5, 5}, {8, 9}}},
      {{{1, 3}, {5, 9}}, {{0, 1}, {3, 6}, {9, 20}}, {{2, 2}, {7, 8}}},
      {{{0, 0x10FFFF}}, {{0, 0x10FFFE}}, {{0x10FFFF, 0x10FFFF}}},
      {{{0, 0x10FFFF}}, {{0, 0x10FFFF}}, {}},
  };
  for (const auto& c : cases) EXPECT_EQ(pairs(runs_without(c.a, c.b)), pairs(c.without));
}

TEST(CodeRuns, JoinSortsAndJoinsTouchingRuns) {
  runs joined{{7, 9}, {1, 2}, {3, 3}, {8, 12}, {0x10FFFF, 0x10FFFF}};
  join_runs(joined);
  EXPECT_EQ(pairs(joined), (pairs({{1, 3}, {7, 12}, {0x10FFFF, 0x10FFFF}})));
}

}  // namespace
}  // namespace korvasto
