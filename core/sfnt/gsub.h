// The 'GSUB' table, as far as one glyph becomes one glyph: its ScriptList,
// LangSys records (the required feature too), FeatureList and LookupList,
// and the lookups that substitute one glyph for one (single substitution,
// formats 1 and 2; alternate substitution, whose first alternate a shaper
// takes; extension lookups holding either). Every structure is checked
// against the table's bytes before it is used. Contextual lookups and
// FeatureVariations are not followed, and said so.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace korvasto {

// What one feature does to single glyphs under one language system.
struct glyph_substitution {
  // Glyph -> the glyph every lookup of the feature, in LookupList order,
  // makes of it; only glyphs that change, ascending.
  std::vector<std::pair<std::uint32_t, std::uint32_t>> changes;
  // The lookups not followed (contextual and others) or not sound, each
  // "lookup 12 (type 6, contextual) is not followed" or "lookup 3 is not
  // sound: <why>"; the other lookups still apply.
  std::vector<std::string> notes;

  // The glyph `glyph` becomes (itself when it does not change).
  std::uint32_t apply(std::uint32_t glyph) const;
};

class gsub_table {
 public:
  // Reads the header and the three lists of `bytes` (kept as a view: they
  // must outlive the table). A table whose header or lists are not sound
  // has no script and says why in fault().
  explicit gsub_table(std::span<const std::uint8_t> bytes);

  // Empty when the header and the lists are sound.
  const std::string& fault() const { return fault_; }
  // True when the table's version 1.1 header names FeatureVariations,
  // which are not followed.
  bool has_feature_variations() const { return variations_; }

  // The script a shaper takes for Chinese text: "hani", else "DFLT";
  // empty when the table has neither.
  const std::string& script() const { return script_; }
  // True when the FeatureList holds feature `tag`, under any script.
  bool has_feature(std::string_view tag) const;
  // The tags of that script's LangSys records, in stored order.
  std::vector<std::string> language_systems() const;

  // What feature `feature` (e.g. "locl") does under the LangSys `language`
  // of the script (empty, or a tag the script lacks: its default LangSys).
  // Only lookups the feature names are read.
  glyph_substitution feature(std::string_view feature, std::string_view language) const;

 private:
  std::span<const std::uint8_t> bytes_;
  std::string fault_;
  bool variations_ = false;
  std::string script_;
  std::uint64_t script_at_ = 0;  // the Script table
  std::uint64_t features_at_ = 0;
  std::uint64_t lookups_at_ = 0;
};

// The OpenType tag of a language as a user names it: "zh-Hans" ZHS,
// "zh-Hant" ZHT, "zh-HK" ZHH, "zh-MO" ZHTM, "ja" JAN, "ko" KOR; a tag of
// three or four letters is itself, upper-cased and padded with spaces to
// four. Empty for anything else.
std::string language_tag(std::string_view name);

}  // namespace korvasto
