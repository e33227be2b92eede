// The code pages a font declares in its 'OS/2' table, against what it
// covers: Windows programs choose a font for Chinese text by the code pages
// it declares, not by what it maps.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/count_char.h"
#include "core/missing_char.h"
#include "core/sfnt/os2.h"

namespace korvasto {

struct code_page {
  unsigned number;                      // 936, 950, 932, 949
  std::string_view script;              // "Simplified Chinese"
  std::optional<std::string_view> set;  // the set that covering it means: "gb2312"
  bool declared = false;
  // Whether every entry of `set` that can count is mapped; nothing for the
  // code pages without a set.
  std::optional<bool> covered;
};

struct code_pages {
  bool has_os2 = false;
  // Why the face's 'OS/2' table could not be read (then has_os2 is false);
  // empty when it could, or when there is none.
  std::string os2_failure;
  // 936, 950, 932, 949, in this order.
  std::array<code_page, 4> pages{{{936, "Simplified Chinese", "gb2312", false, std::nullopt},
                                  {950, "Traditional Chinese", "big5", false, std::nullopt},
                                  {932, "Japanese", std::nullopt, false, std::nullopt},
                                  {949, "Korean", std::nullopt, false, std::nullopt}}};
};

// Takes the code pages `os2` declares (nothing: the font has no 'OS/2'
// table) and judges coverage from the face's counts and the lists' entries.
code_pages check_code_pages(const std::optional<os2_table>& os2, const coverage& counts,
                            const catalogue_entries& entries);

// What follows for a user when a code page's declaration and coverage
// disagree, as a sentence; empty when they agree.
std::string code_page_advice(const code_page& page);

}  // namespace korvasto
