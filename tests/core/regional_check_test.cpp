#include "core/regional_check.h"

#include <gtest/gtest.h>

#include <string>

namespace korvasto {
namespace {

// Both naming schemes, and the names that name no region: a word that only
// looks like a region's inside the name, and another family altogether.
TEST(RegionOfFamily, ReadsTheLastWordOfBothNamings) {
  struct named {
    const char* family;
    const char* region;
    const char* language_system;
    const char* base;
  };
  const named cases[] = {
      {"Noto Sans CJK JP", "JP", "JAN ", "Noto Sans CJK"},
      {"Noto Sans Mono CJK KR", "KR", "KOR ", "Noto Sans Mono CJK"},
      {"Noto Serif CJK SC", "SC", "ZHS ", "Noto Serif CJK"},
      {"Noto Sans CJK TC", "TC", "ZHT ", "Noto Sans CJK"},
      {"Noto Sans CJK HK", "HK", "ZHH ", "Noto Sans CJK"},
      {"Source Han Sans", "JP", "JAN ", "Source Han Sans"},
      {"Source Han Serif K", "KR", "KOR ", "Source Han Serif"},
      {"Source Han Sans HC", "HK", "ZHH ", "Source Han Sans"},
      {"Source Han Sans SC", "SC", "ZHS ", "Source Han Sans"},
      {"SC Test", "", "", ""},
      {"Noto Sans CJK", "", "", ""},
      {"", "", "", ""},
  };
  for (const auto& c : cases) {
    const auto got = region_of_family(c.family);
    EXPECT_EQ(got.region, c.region) << c.family;
    EXPECT_EQ(got.language_system, c.language_system) << c.family;
    EXPECT_EQ(got.family_base, c.base) << c.family;
  }
}

}  // namespace
}  // namespace korvasto
