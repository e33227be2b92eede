// Sets of codes as runs, the form in which a font hands out what it maps and
// a row gives its entries: the report, --diff and the windows work on them.
#pragma once

#include <vector>

#include "core/char_code.h"

namespace korvasto {

// Sorts `runs` and joins those that overlap or touch, so that each code is in
// at most one run and the runs ascend.
void join_runs(std::vector<code_run>& runs);

// Ascending codes as ascending, disjoint runs.
std::vector<code_run> runs_of(const std::vector<char_code>& codes);

// The codes of both `a` and `b`, each ascending and disjoint.
std::vector<code_run> common_runs(const std::vector<code_run>& a, const std::vector<code_run>& b);

// The codes of `a` that `b` lacks, each ascending and disjoint.
std::vector<code_run> runs_without(const std::vector<code_run>& a, const std::vector<code_run>& b);

}  // namespace korvasto
