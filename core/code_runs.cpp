#include "core/code_runs.h"

#include <algorithm>
#include <cstdint>

namespace korvasto {

void join_runs(std::vector<code_run>& runs) {
  std::sort(runs.begin(), runs.end(),
            [](const code_run& a, const code_run& b) { return a.first < b.first; });
  std::size_t kept = 0;
  for (const auto& run : runs) {
    if (kept > 0 && run.first <= runs[kept - 1].last + std::uint64_t{1}) {
      runs[kept - 1].last = std::max(runs[kept - 1].last, run.last);
    } else {
      runs[kept++] = run;
    }
  }
  runs.resize(kept);
}

std::vector<code_run> runs_of(const std::vector<char_code>& codes) {
  std::vector<code_run> runs;
  for (const auto code : codes) add_ascending(runs, code);
  return runs;
}

std::vector<code_run> common_runs(const std::vector<code_run>& a, const std::vector<code_run>& b) {
  std::vector<code_run> out;
  for (std::size_t i = 0, j = 0; i < a.size() && j < b.size();) {
    const auto first = std::max(a[i].first, b[j].first);
    const auto last = std::min(a[i].last, b[j].last);
    if (first <= last) out.push_back({first, last});
    if (a[i].last < b[j].last) {
      ++i;
    } else {
      ++j;
    }
  }
  return out;
}

std::vector<code_run> runs_without(const std::vector<code_run>& a, const std::vector<code_run>& b) {
  std::vector<code_run> out;
  std::size_t j = 0;
  for (const auto& run : a) {
    // The part of `run` from `next` on is still to be cut by `b`.
    std::uint64_t next = run.first;
    while (j < b.size() && b[j].last < next) ++j;
    for (auto k = j; k < b.size() && b[k].first <= run.last; ++k) {
      if (b[k].first > next) out.push_back({static_cast<char_code>(next), b[k].first - 1});
      next = std::uint64_t{b[k].last} + 1;
    }
    if (next <= run.last) out.push_back({static_cast<char_code>(next), run.last});
  }
  return out;
}

}  // namespace korvasto
