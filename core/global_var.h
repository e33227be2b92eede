// The catalogue: the ten Chinese character sets and twelve Unicode CJK blocks
// a font is measured against, and the rows added after them. Every table is
// ordered; its order is the order in which counts are reported and rows are
// shown. The tables come from core/catalogue.tsv (core/catalogue_data.h is
// generated from it); what is here reads them.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>

#include "core/catalogue_data.h"

namespace korvasto {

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

// The position of the row of `key` among `rows` (set_rows, block_rows), or
// the number of rows when none has that key.
template <typename Row, std::size_t N>
constexpr std::size_t row_position(const std::array<Row, N>& rows, std::string_view key) {
  for (std::size_t i = 0; i < N; ++i) {
    if (key_of(rows[i]) == key) return i;
  }
  return N;
}

// True when the first `b.size()` rows of `a` hold the keys of `b`, in order:
// the catalogue's rows lead the tables of all rows.
template <typename A, typename B>
constexpr bool leads_with(const A& a, const B& b) {
  if (a.size() < b.size()) return false;
  for (std::size_t i = 0; i < b.size(); ++i) {
    if (key_of(a[i]) != key_of(b[i])) return false;
  }
  return true;
}

static_assert(same_keys(cjk_list, cjk_count), "cjk_list and cjk_count differ");
static_assert(leads_with(set_rows, cjk_count), "set_rows do not start with the catalogue's sets");
static_assert(leads_with(block_rows, unicode_count),
              "block_rows do not start with the catalogue's blocks");
static_assert(same_keys(unicode_list, unicode_count), "unicode_list and unicode_count differ");
static_assert(same_keys(unicode_cn_list, unicode_count),
              "unicode_cn_list and unicode_count differ");

// True for the sets counted through a character-list file: the catalogue's
// sets but "gb18030", whose count is derived from its blocks
// (`set_block_parts`). The later sets are derived too (`set_rule::union_of`).
constexpr bool has_list(std::string_view set_key) {
  const auto set = row_position(set_rows, set_key);
  return set < set_row_total && set_rows[set].rule == set_rule::list;
}

inline constexpr std::size_t list_total = static_cast<std::size_t>(std::count_if(
    set_rows.begin(), set_rows.end(), [](const set_row& set) { return has_list(set.key); }));

// The keys of the sets that have a list file, in catalogue order: the order in
// which the lists are read.
inline constexpr auto list_keys = [] {
  std::array<std::string_view, list_total> keys{};
  std::size_t next = 0;
  for (const auto& set : set_rows) {
    if (has_list(set.key)) keys[next++] = set.key;
  }
  return keys;
}();

// A union set is made only of sets before it, so that the sets can be
// derived in row order.
constexpr bool union_parts_come_first() {
  for (const auto& [set, part] : set_set_parts) {
    if (row_position(set_rows, part) >= row_position(set_rows, set)) return false;
  }
  return true;
}
static_assert(union_parts_come_first(), "a union set takes in a set that follows it");

}  // namespace korvasto
