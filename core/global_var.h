// The catalogue: the ten Chinese character sets and twelve Unicode CJK blocks
// a font is measured against. Every table is ordered; its order is the order
// in which counts are reported and rows are shown.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>

namespace korvasto {

template <typename Value, std::size_t N>
using ordered_table = std::array<std::pair<std::string_view, Value>, N>;

inline constexpr std::size_t set_total = 10;
inline constexpr std::size_t block_total = 12;

// Set key -> display name.
inline constexpr ordered_table<std::string_view, set_total> cjk_list{{
    {"gb2312", "GB/T 2312"},
    {"gb12345", "GB/T 12345"},
    {"gbk", "GBK"},
    {"gb18030", "GB 18030"},
    {"tongyong-guifan", "通用规范汉字表"},
    {"3500changyong", "3500 字常用汉字表"},
    {"4808changyong", "台湾教育部常用字"},
    {"6341cichangyong", "台湾教育部次常用字"},
    {"big5", "五大码"},
    {"hkscs", "香港增补字符集"},
}};

// Set key -> number of characters in the set (the denominator shown).
inline constexpr ordered_table<std::size_t, set_total> cjk_count{{
    {"gb2312", 6763},
    {"gb12345", 6866},
    {"gbk", 20923},
    {"gb18030", 27581},
    {"tongyong-guifan", 8105},
    {"3500changyong", 3500},
    {"4808changyong", 4808},
    {"6341cichangyong", 6341},
    {"big5", 13058},
    {"hkscs", 4640},
}};

// Block key -> English block name.
inline constexpr ordered_table<std::string_view, block_total> unicode_list{{
    {"kangxi", "Kangxi Radicals"},
    {"kangxi-sup", "CJK Radical Supplements"},
    {"basic", "CJK Unified Ideographs"},
    {"ext-a", "CJK Unified Ideographs Extension A"},
    {"compat", "CJK Compatibility Ideographs"},
    {"ext-b", "CJK Unified Ideographs Extension B"},
    {"ext-c", "CJK Unified Ideographs Extension C"},
    {"ext-d", "CJK Unified Ideographs Extension D"},
    {"ext-e", "CJK Unified Ideographs Extension E"},
    {"ext-f", "CJK Unified Ideographs Extension F"},
    {"compat-sup", "CJK Compatibility Ideographs Supplement"},
    {"ext-g", "CJK Unified Ideographs Extension G"},
}};

// Block key -> Chinese block name. The extension names use U+2014 EM DASH,
// "compat-sup" full-width parentheses.
inline constexpr ordered_table<std::string_view, block_total> unicode_cn_list{{
    {"kangxi", "康熙部首"},
    {"kangxi-sup", "汉字部首补充"},
    {"basic", "中日韩统一表意文字"},
    {"ext-a", "中日韩统一表意文字—扩展A区"},
    {"compat", "中日韩兼容表意文字"},
    {"ext-b", "中日韩统一表意文字—扩展B区"},
    {"ext-c", "中日韩统一表意文字—扩展C区"},
    {"ext-d", "中日韩统一表意文字—扩展D区"},
    {"ext-e", "中日韩统一表意文字—扩展E区"},
    {"ext-f", "中日韩统一表意文字—扩展F区"},
    {"compat-sup", "中日韩兼容表意文字（补充区）"},
    {"ext-g", "中日韩统一表意文字—扩展G区"},
}};

// Block key -> number of characters Unicode 13.0 assigns in the block. A font
// may map more (unassigned code points inside the block's range).
inline constexpr ordered_table<std::size_t, block_total> unicode_count{{
    {"kangxi", 214},
    {"kangxi-sup", 115},
    {"basic", 20989},
    {"ext-a", 6592},
    {"compat", 472},
    {"ext-b", 42718},
    {"ext-c", 4149},
    {"ext-d", 222},
    {"ext-e", 5762},
    {"ext-f", 7473},
    {"compat-sup", 542},
    {"ext-g", 4939},
}};

// The code points Unicode 13.0 assigns in each block, as ranges in block
// order; together they hold exactly `unicode_count` code points a block.
struct assigned_range {
  std::string_view key;
  std::uint32_t first;
  std::uint32_t last;
};
inline constexpr std::array<assigned_range, 14> unicode_assigned{{
    {"kangxi", 0x2F00, 0x2FD5},
    {"kangxi-sup", 0x2E80, 0x2E99},
    {"kangxi-sup", 0x2E9B, 0x2EF3},
    {"basic", 0x4E00, 0x9FFC},
    {"ext-a", 0x3400, 0x4DBF},
    {"compat", 0xF900, 0xFA6D},
    {"compat", 0xFA70, 0xFAD9},
    {"ext-b", 0x20000, 0x2A6DD},
    {"ext-c", 0x2A700, 0x2B734},
    {"ext-d", 0x2B740, 0x2B81D},
    {"ext-e", 0x2B820, 0x2CEA1},
    {"ext-f", 0x2CEB0, 0x2EBE0},
    {"compat-sup", 0x2F800, 0x2FA1D},
    {"ext-g", 0x30000, 0x3134A},
}};

// The Chinese window's three groups of sets, set key -> label in that window.
// Together they hold each set key exactly once.
inline constexpr ordered_table<std::string_view, 3> cjk_jian_list{{
    {"gb2312", "GB/T 2312"},
    {"3500changyong", "3500 字常用汉字表"},
    {"tongyong-guifan", "通用规范汉字表"},
}};

inline constexpr ordered_table<std::string_view, 2> cjk_jian_fan_list{{
    {"gbk", "GBK"},
    {"gb18030", "GB 18030"},
}};

inline constexpr ordered_table<std::string_view, 5> cjk_fan_list{{
    {"4808changyong", "台湾教育部常用字"},
    {"6341cichangyong", "台湾教育部次常用字"},
    {"gb12345", "GB/T 12345"},
    {"big5", "五大码 (Big5)"},
    {"hkscs", "香港增补字符集 (HKSCS)"},
}};

// The position of `key` in `table`, or the table's size when it has no such
// key; tables are ordered, so the position is the key's place in catalogue
// order.
template <typename Value, std::size_t N>
constexpr std::size_t position_of(const ordered_table<Value, N>& table, std::string_view key) {
  for (std::size_t i = 0; i < N; ++i) {
    if (table[i].first == key) return i;
  }
  return N;
}

// The value stored under `key`, or nothing when the table has no such key.
template <typename Value, std::size_t N>
constexpr std::optional<Value> lookup(const ordered_table<Value, N>& table, std::string_view key) {
  const auto position = position_of(table, key);
  if (position == N) return std::nullopt;
  return table[position].second;
}

// The key of a catalogue entry: a table pair's first, or a struct's `key`.
template <typename Entry>
constexpr std::string_view key_of(const Entry& entry) {
  if constexpr (requires { entry.key; }) {
    return entry.key;
  } else {
    return entry.first;
  }
}

// True when both tables hold the same keys in the same order.
template <typename A, typename B>
constexpr bool same_keys(const A& a, const B& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (key_of(a[i]) != key_of(b[i])) return false;
  }
  return true;
}

static_assert(same_keys(cjk_list, cjk_count), "cjk_list and cjk_count differ");
static_assert(same_keys(unicode_list, unicode_count), "unicode_list and unicode_count differ");
static_assert(same_keys(unicode_cn_list, unicode_count),
              "unicode_cn_list and unicode_count differ");

// "gb18030" has no list: its count is that of these two blocks together.
inline constexpr std::array<std::string_view, 2> gb18030_blocks{"basic", "ext-a"};
static_assert(std::all_of(gb18030_blocks.begin(), gb18030_blocks.end(),
                          [](std::string_view block) {
                            return lookup(unicode_count, block).has_value();
                          }),
              "gb18030_blocks names a block the catalogue lacks");

// True for the sets counted through a character-list file: every set but
// "gb18030", whose count is derived from `gb18030_blocks`.
constexpr bool has_list(std::string_view set_key) {
  return set_key != "gb18030" && lookup(cjk_count, set_key).has_value();
}

inline constexpr std::size_t list_total = static_cast<std::size_t>(std::count_if(
    cjk_count.begin(), cjk_count.end(), [](const auto& set) { return has_list(set.first); }));

// The keys of the sets that have a list file, in catalogue order: the order in
// which the lists are read.
inline constexpr auto list_keys = [] {
  std::array<std::string_view, list_total> keys{};
  std::size_t next = 0;
  for (const auto& set : cjk_count) {
    if (has_list(set.first)) keys[next++] = set.first;
  }
  return keys;
}();

}  // namespace korvasto
