#include "core/sfnt/gsub.h"

#include <algorithm>
#include <cctype>

#include "core/sfnt/big_endian.h"

namespace korvasto {
namespace {

using pairs = std::vector<std::pair<std::uint32_t, std::uint32_t>>;

std::string tag_text(font_span bytes, std::uint64_t at) {
  std::string out(4, ' ');
  for (int i = 0; i < 4; ++i) out[i] = static_cast<char>(bytes[at + i]);
  return out;
}

// True when the array of `count` items of `size` bytes at `at` lies in `bytes`.
bool holds_array(font_span bytes, std::uint64_t at, std::uint64_t count, std::uint64_t size) {
  return holds(bytes, at, count * size);
}

// Reads one lookup's glyph-to-glyph pairs, the first subtable that covers a
// glyph deciding, as a shaper takes it; `budget` bounds the glyphs visited
// over the whole feature.
class lookup_reader {
 public:
  lookup_reader(font_span bytes, std::uint64_t& budget) : bytes_(bytes), budget_(budget) {}

  // Empty when sound; else why not. `followed` is false for a lookup of a
  // type that is no single glyph to single glyph.
  std::string read(std::uint64_t lookup, pairs& out, bool& followed, std::uint32_t& type) {
    followed = true;
    if (!holds(bytes_, lookup, 6)) return "its header lies past the table's end";
    type = be16(bytes_, lookup);
    const std::uint64_t count = be16(bytes_, lookup + 4);
    if (!holds_array(bytes_, lookup + 6, count, 2)) return "its subtables run past the table's end";
    for (std::uint64_t i = 0; i < count; ++i) {
      std::uint64_t sub = lookup + be16(bytes_, lookup + 6 + 2 * i);
      std::uint32_t kind = type;
      if (kind == 7) {
        if (!holds(bytes_, sub, 8) || be16(bytes_, sub) != 1) {
          return "an extension subtable is not sound";
        }
        kind = be16(bytes_, sub + 2);
        sub += be32(bytes_, sub + 4);
        if (kind == 7) return "an extension subtable holds another";
        if (i == 0) type = 7;
      }
      if (kind != 1 && kind != 3) {
        followed = false;
        type = kind;
        return {};
      }
      if (auto fault = kind == 1 ? single(sub, out) : alternate(sub, out); !fault.empty()) {
        return fault;
      }
    }
    // The first subtable that covers a glyph decides. Coverage tables
    // ascend, so one subtable's pairs mostly need no sort.
    const auto by_glyph = [](const auto& a, const auto& b) { return a.first < b.first; };
    const auto out_of_order = [](const auto& a, const auto& b) { return a.first >= b.first; };
    if (std::adjacent_find(out.begin(), out.end(), out_of_order) == out.end()) return {};
    std::stable_sort(out.begin(), out.end(), by_glyph);
    out.erase(std::unique(out.begin(), out.end(),
                          [](const auto& a, const auto& b) { return a.first == b.first; }),
              out.end());
    return {};
  }

 private:
  // Hands `visit(glyph, index)` each glyph of the coverage table at `at`.
  template <typename Visit>
  std::string coverage(std::uint64_t at, Visit visit) {
    if (!holds(bytes_, at, 4)) return "a coverage table lies past the table's end";
    const auto format = be16(bytes_, at);
    const std::uint64_t count = be16(bytes_, at + 2);
    if (format == 1) {
      if (!holds_array(bytes_, at + 4, count, 2)) return "a coverage table runs past the end";
      if (!spend(count)) return "it covers more glyphs than its bytes can hold";
      for (std::uint64_t i = 0; i < count; ++i) {
        if (auto fault = visit(be16(bytes_, at + 4 + 2 * i), i); !fault.empty()) return fault;
      }
      return {};
    }
    if (format != 2) return "a coverage table has format " + std::to_string(format);
    if (!holds_array(bytes_, at + 4, count, 6)) return "a coverage table runs past the end";
    for (std::uint64_t r = 0; r < count; ++r) {
      const auto range = at + 4 + 6 * r;
      const std::uint64_t first = be16(bytes_, range), last = be16(bytes_, range + 2);
      const std::uint64_t index = be16(bytes_, range + 4);
      if (first > last) return "a coverage range ends before it starts";
      if (!spend(last - first + 1)) return "it covers more glyphs than its bytes can hold";
      for (auto g = first; g <= last; ++g) {
        if (auto fault = visit(static_cast<std::uint32_t>(g), index + g - first); !fault.empty()) {
          return fault;
        }
      }
    }
    return {};
  }

  bool spend(std::uint64_t glyphs) {
    if (glyphs > budget_) return false;
    budget_ -= glyphs;
    return true;
  }

  std::string single(std::uint64_t at, pairs& out) {
    if (!holds(bytes_, at, 6)) return "a single substitution lies past the table's end";
    const auto format = be16(bytes_, at);
    const auto cover = at + be16(bytes_, at + 2);
    if (format == 1) {
      const auto delta = be16(bytes_, at + 4);
      return coverage(cover, [&](std::uint32_t g, std::uint64_t) {
        out.emplace_back(g, (g + delta) & 0xFFFF);
        return std::string();
      });
    }
    if (format != 2) return "a single substitution has format " + std::to_string(format);
    const std::uint64_t count = be16(bytes_, at + 4);
    if (!holds_array(bytes_, at + 6, count, 2)) return "a single substitution runs past the end";
    return coverage(cover, [&](std::uint32_t g, std::uint64_t i) {
      if (i >= count) return std::string("its coverage holds more glyphs than substitutes");
      out.emplace_back(g, be16(bytes_, at + 6 + 2 * i));
      return std::string();
    });
  }

  std::string alternate(std::uint64_t at, pairs& out) {
    if (!holds(bytes_, at, 6) || be16(bytes_, at) != 1) {
      return "an alternate substitution is not sound";
    }
    const auto cover = at + be16(bytes_, at + 2);
    const std::uint64_t count = be16(bytes_, at + 4);
    if (!holds_array(bytes_, at + 6, count, 2))
      return "an alternate substitution runs past the end";
    return coverage(cover, [&](std::uint32_t g, std::uint64_t i) {
      if (i >= count) return std::string("its coverage holds more glyphs than alternate sets");
      const auto set = at + be16(bytes_, at + 6 + 2 * i);
      if (!holds(bytes_, set, 2)) return std::string("an alternate set lies past the end");
      if (be16(bytes_, set) == 0) return std::string();  // no alternate: unchanged
      if (!holds(bytes_, set + 2, 2)) return std::string("an alternate set runs past the end");
      out.emplace_back(g, be16(bytes_, set + 2));
      return std::string();
    });
  }

  font_span bytes_;
  std::uint64_t& budget_;
};

}  // namespace

std::uint32_t glyph_substitution::apply(std::uint32_t glyph) const {
  const auto it = std::lower_bound(changes.begin(), changes.end(), std::pair{glyph, 0u});
  return it != changes.end() && it->first == glyph ? it->second : glyph;
}

gsub_table::gsub_table(std::span<const std::uint8_t> bytes) : bytes_(bytes) {
  if (!holds(bytes, 0, 10) || be16(bytes, 0) != 1) {
    fault_ = "its header is not that of version 1";
    return;
  }
  variations_ = be16(bytes, 2) >= 1 && holds(bytes, 10, 4) && be32(bytes, 10) != 0;
  const std::uint64_t scripts = be16(bytes, 4);
  features_at_ = be16(bytes, 6);
  lookups_at_ = be16(bytes, 8);
  if (!holds(bytes, scripts, 2) || !holds_array(bytes, scripts + 2, be16(bytes, scripts), 6)) {
    fault_ = "its ScriptList runs past its end";
    return;
  }
  if (!holds(bytes, features_at_, 2) ||
      !holds_array(bytes, features_at_ + 2, be16(bytes, features_at_), 6)) {
    fault_ = "its FeatureList runs past its end";
    return;
  }
  if (!holds(bytes, lookups_at_, 2) ||
      !holds_array(bytes, lookups_at_ + 2, be16(bytes, lookups_at_), 2)) {
    fault_ = "its LookupList runs past its end";
    return;
  }
  for (const char* wanted : {"hani", "DFLT"}) {
    for (std::uint64_t i = 0; i < be16(bytes, scripts); ++i) {
      const auto record = scripts + 2 + 6 * i;
      if (tag_text(bytes, record) != wanted) continue;
      const std::uint64_t at = scripts + be16(bytes, record + 4);
      if (!holds(bytes, at, 4) || !holds_array(bytes, at + 4, be16(bytes, at + 2), 6)) {
        fault_ = std::string("its script '") + wanted + "' runs past its end";
        return;
      }
      script_ = wanted;
      script_at_ = at;
      return;
    }
  }
}

bool gsub_table::has_feature(std::string_view tag) const {
  if (!fault_.empty()) return false;
  for (std::uint64_t i = 0; i < be16(bytes_, features_at_); ++i) {
    if (tag_text(bytes_, features_at_ + 2 + 6 * i) == tag) return true;
  }
  return false;
}

std::vector<std::string> gsub_table::language_systems() const {
  std::vector<std::string> tags;
  if (script_.empty()) return tags;
  for (std::uint64_t i = 0; i < be16(bytes_, script_at_ + 2); ++i) {
    tags.push_back(tag_text(bytes_, script_at_ + 4 + 6 * i));
  }
  return tags;
}

glyph_substitution gsub_table::feature(std::string_view feature, std::string_view language) const {
  glyph_substitution out;
  if (script_.empty()) return out;
  std::uint64_t lang_sys = 0;
  for (std::uint64_t i = 0; i < be16(bytes_, script_at_ + 2) && !language.empty(); ++i) {
    const auto record = script_at_ + 4 + 6 * i;
    if (tag_text(bytes_, record) == language) lang_sys = script_at_ + be16(bytes_, record + 4);
  }
  if (lang_sys == 0) {
    if (be16(bytes_, script_at_) == 0) return out;
    lang_sys = script_at_ + be16(bytes_, script_at_);
  }
  if (!holds(bytes_, lang_sys, 6) ||
      !holds_array(bytes_, lang_sys + 6, be16(bytes_, lang_sys + 4), 2)) {
    out.notes.push_back("its language system runs past the table's end");
    return out;
  }
  std::vector<std::uint32_t> indices;
  const auto add_feature = [&](std::uint64_t index) {
    if (index >= be16(bytes_, features_at_)) return;
    const auto record = features_at_ + 2 + 6 * index;
    if (tag_text(bytes_, record) != feature) return;
    const auto at = features_at_ + be16(bytes_, record + 4);
    if (!holds(bytes_, at, 4) || !holds_array(bytes_, at + 4, be16(bytes_, at + 2), 2)) {
      out.notes.push_back("feature " + std::to_string(index) + " runs past the table's end");
      return;
    }
    for (std::uint64_t i = 0; i < be16(bytes_, at + 2); ++i) {
      indices.push_back(be16(bytes_, at + 4 + 2 * i));
    }
  };
  if (const auto required = be16(bytes_, lang_sys + 2); required != 0xFFFF) add_feature(required);
  for (std::uint64_t i = 0; i < be16(bytes_, lang_sys + 4); ++i) {
    add_feature(be16(bytes_, lang_sys + 6 + 2 * i));
  }
  std::sort(indices.begin(), indices.end());
  indices.erase(std::unique(indices.begin(), indices.end()), indices.end());
  // A shaper applies a stage's lookups in LookupList order, each to the
  // glyph the ones before it made: `chain` holds, for each glyph a lookup
  // touched, the glyph it is now.
  pairs chain;
  std::uint64_t budget = 16 * bytes_.size() + 65536;
  for (const auto index : indices) {
    const auto name = "lookup " + std::to_string(index);
    if (index >= be16(bytes_, lookups_at_)) {
      out.notes.push_back(name + " is not sound: it lies past the end of the LookupList");
      continue;
    }
    pairs lookup;
    bool followed = true;
    std::uint32_t type = 0;
    const auto at = lookups_at_ + be16(bytes_, lookups_at_ + 2 + 2 * index);
    if (auto fault = lookup_reader(bytes_, budget).read(at, lookup, followed, type);
        !fault.empty()) {
      out.notes.push_back(name + " is not sound: " + fault);
      continue;
    }
    if (!followed) {
      out.notes.push_back(name + " (type " + std::to_string(type) +
                          (type == 5 || type == 6 || type == 8 ? ", contextual" : "") +
                          ") is not followed");
      continue;
    }
    const auto of = [&](std::uint32_t glyph) {
      const auto it = std::lower_bound(lookup.begin(), lookup.end(), std::pair{glyph, 0u});
      return it != lookup.end() && it->first == glyph ? it->second : glyph;
    };
    if (chain.empty()) {
      chain = std::move(lookup);
      continue;
    }
    for (auto& [from, now] : chain) now = of(now);
    pairs fresh;
    std::size_t c = 0;
    for (const auto& [glyph, to] : lookup) {
      while (c < chain.size() && chain[c].first < glyph) ++c;
      if (c == chain.size() || chain[c].first != glyph) fresh.emplace_back(glyph, to);
    }
    pairs merged;
    std::merge(chain.begin(), chain.end(), fresh.begin(), fresh.end(), std::back_inserter(merged));
    chain = std::move(merged);
  }
  for (const auto& [from, now] : chain) {
    if (from != now) out.changes.emplace_back(from, now);
  }
  return out;
}

std::string language_tag(std::string_view name) {
  static constexpr std::pair<std::string_view, std::string_view> names[] = {
      {"zh-hans", "ZHS "}, {"zh-hant", "ZHT "}, {"zh-hk", "ZHH "},
      {"zh-mo", "ZHTM"},   {"ja", "JAN "},      {"ko", "KOR "}};
  std::string lower;
  for (const char c : name) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (const auto& [user, tag] : names) {
    if (lower == user) return std::string(tag);
  }
  if (name.size() < 3 || name.size() > 4) return {};
  std::string tag;
  for (const char c : name) {
    if (!std::isalpha(static_cast<unsigned char>(c))) return {};
    tag += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  tag.resize(4, ' ');
  return tag;
}

}  // namespace korvasto
