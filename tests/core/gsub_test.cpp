#include "core/sfnt/gsub.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace korvasto {
namespace {

using bytes = std::vector<std::uint8_t>;

void put16(bytes& out, std::uint32_t value) {
  out.push_back(static_cast<std::uint8_t>(value >> 8));
  out.push_back(static_cast<std::uint8_t>(value));
}
void put_tag(bytes& out, const char* tag) { out.insert(out.end(), tag, tag + 4); }

// The table laid out in order, each offset patched once its target is placed.
struct layout {
  bytes t;
  std::size_t here() const { return t.size(); }
  void at16(std::size_t where, std::size_t value) {
    t[where] = static_cast<std::uint8_t>(value >> 8);
    t[where + 1] = static_cast<std::uint8_t>(value);
  }
};

// A 'GSUB' of script hani with LangSys ZHS, whose 'locl' (feature 0, the
// required one) names lookups 1 and 0: lookup 0 a single substitution
// (format 1, glyphs 10-11 up by 5; with `break_lookup` a coverage range
// that ends before it starts), lookup 1 one of `second_type` (1: format 2
// of glyph 15 to 20; 3: the alternates 30 and 31 of glyph 10; 6: a
// contextual one).
bytes build(std::uint32_t second_type, bool break_lookup = false) {
  layout l;
  auto& t = l.t;
  put16(t, 1), put16(t, 0), put16(t, 0), put16(t, 0), put16(t, 0);
  const auto scripts = l.here();
  l.at16(4, scripts);
  put16(t, 1), put_tag(t, "hani"), put16(t, 0);
  const auto script = l.here();
  l.at16(scripts + 6, script - scripts);
  put16(t, 0), put16(t, 1), put_tag(t, "ZHS "), put16(t, 0);
  const auto lang = l.here();
  l.at16(script + 8, lang - script);
  put16(t, 0), put16(t, 0), put16(t, 0);  // required feature 0
  const auto features = l.here();
  l.at16(6, features);
  put16(t, 1), put_tag(t, "locl"), put16(t, 8);
  put16(t, 0), put16(t, 2), put16(t, 1), put16(t, 0);  // lookups 1, then 0
  const auto lookups = l.here();
  l.at16(8, lookups);
  put16(t, 2), put16(t, 0), put16(t, 0);
  // Lookup 0: single format 1, coverage 10-11 (format 2), delta 5.
  const auto first = l.here();
  l.at16(lookups + 2, first - lookups);
  put16(t, 1), put16(t, 0), put16(t, 1), put16(t, 8);
  put16(t, 1), put16(t, 6), put16(t, 5);
  put16(t, 2), put16(t, 1), put16(t, 10), put16(t, break_lookup ? 9 : 11), put16(t, 0);
  const auto second = l.here();
  l.at16(lookups + 4, second - lookups);
  put16(t, second_type), put16(t, 0), put16(t, 1), put16(t, 8);
  if (second_type == 1) {
    // Format 2: glyph 15 to 20.
    put16(t, 2), put16(t, 8), put16(t, 1), put16(t, 20);
    put16(t, 1), put16(t, 1), put16(t, 15);
  } else if (second_type == 3) {
    // Glyph 10's alternates 30, 31.
    put16(t, 1), put16(t, 8), put16(t, 1), put16(t, 14);
    put16(t, 1), put16(t, 1), put16(t, 10);
    put16(t, 2), put16(t, 30), put16(t, 31);
  } else {
    put16(t, 1), put16(t, 0), put16(t, 0);
  }
  return t;
}

std::string changes(const glyph_substitution& s) {
  std::string out;
  for (const auto& [from, to] : s.changes)
    out += std::to_string(from) + ">" + std::to_string(to) + " ";
  for (const auto& note : s.notes) out += "[" + note + "]";
  return out;
}

TEST(Gsub, LocalFormsFollowLookupsInTheirOrder) {
  struct {
    std::uint32_t type;
    const char* want;
  } cases[] = {
      // Lookup 0 first, though the feature names lookup 1 first: glyph 10
      // becomes 15, which lookup 1 makes 20.
      {1, "10>20 11>16 15>20 "},
      // Glyph 10 becomes 15 by lookup 0; lookup 1's alternate of 10 is too late.
      {3, "10>15 11>16 "},
      {6, "10>15 11>16 [lookup 1 (type 6, contextual) is not followed]"},
  };
  for (const auto& c : cases) {
    const auto table = build(c.type);
    const gsub_table gsub(table);
    ASSERT_EQ(gsub.fault(), "") << c.type;
    EXPECT_EQ(gsub.script(), "hani");
    EXPECT_EQ(gsub.language_systems(), std::vector<std::string>{"ZHS "});
    EXPECT_TRUE(gsub.has_feature("locl"));
    EXPECT_EQ(changes(gsub.feature("locl", "ZHS ")), c.want) << c.type;
    // No default LangSys: nothing without the language.
    EXPECT_EQ(changes(gsub.feature("locl", "")), "");
  }
}

TEST(Gsub, UnsoundTablesAndLookupsAreReportedNotThrown) {
  // A lookup that is not sound is skipped, the others still apply.
  EXPECT_EQ(changes(gsub_table(build(1, true)).feature("locl", "ZHS ")),
            "15>20 [lookup 0 is not sound: a coverage range ends before it starts]");
  auto table = build(1);
  // Every cut of the table is read without a fault past its end.
  for (std::size_t size = 0; size < table.size(); ++size) {
    const bytes cut(table.begin(), table.begin() + static_cast<long>(size));
    const gsub_table gsub(cut);
    const auto result = gsub.feature("locl", "ZHS ");
    EXPECT_TRUE(!gsub.fault().empty() || !result.notes.empty() || result.changes.size() < 3)
        << size;
  }
  table[0] = 2;
  EXPECT_EQ(gsub_table(table).fault(), "its header is not that of version 1");
}

TEST(Gsub, LanguagesByNameOrTag) {
  EXPECT_EQ(language_tag("zh-Hans"), "ZHS ");
  EXPECT_EQ(language_tag("zh-HK"), "ZHH ");
  EXPECT_EQ(language_tag("zh-MO"), "ZHTM");
  EXPECT_EQ(language_tag("ja"), "JAN ");
  EXPECT_EQ(language_tag("kor"), "KOR ");
  EXPECT_EQ(language_tag("zhs"), "ZHS ");
  EXPECT_EQ(language_tag("x1y"), "");
  EXPECT_EQ(language_tag("zh-Latn"), "");
}

}  // namespace
}  // namespace korvasto
