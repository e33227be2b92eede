// The shapes of the catalogue's rows. The rows themselves are generated from
// core/catalogue.tsv into core/catalogue_data.h at build time.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>
#include <utility>

#include "core/char_code.h"

namespace korvasto {

template <typename Value, std::size_t N>
using ordered_table = std::array<std::pair<std::string_view, Value>, N>;

// How a set's count is taken.
enum class set_rule {
  list,      // through its character-list file, <key>-han.txt
  blocks,    // the counts of the blocks of `set_block_parts` added up
  union_of,  // the characters of the sets of `set_set_parts` and the code
             // points of `set_code_parts`, each once
};

// One set, of the catalogue or added later.
struct set_row {
  std::string_view key;
  std::string_view name;  // in the English window and korvasto-cli
  std::size_t size;       // the denominator shown
  set_rule rule;
  bool catalogue;          // one of the catalogue's own rows, not a later one
  std::string_view since;  // "catalogue", or the standard a later row follows
  // Every code of its list counts, whatever its block; a set without it
  // counts only the codes of the catalogue's twelve blocks.
  bool all_codes;
};

// One block, of the catalogue or added later; both ends of its range belong
// to it.
struct block_row {
  std::string_view key;
  std::string_view name;     // English
  std::string_view cn_name;  // Chinese
  std::size_t size;          // what Unicode assigns in it (13.0 for the catalogue's)
  char_code first;
  char_code last;
  bool catalogue;
  std::string_view since;
};

// Block key -> first and last code point of the block, both inclusive.
struct block_range {
  std::string_view key;
  char_code first;
  char_code last;
};

// Code points of a block or set, both ends included.
struct assigned_range {
  std::string_view key;
  char_code first;
  char_code last;
};

// Code points Unicode assigned inside a catalogue block after 13.0.
struct later_assigned_range {
  std::string_view key;
  char_code first;
  char_code last;
  std::string_view unicode;  // the version that assigned them
};

// A set and one block or set it is made of.
struct set_part {
  std::string_view set;
  std::string_view part;
};

// A set's row in the Chinese window: its group (0 simplified, 1 simplified
// and traditional, 2 traditional) and its label there.
struct zh_set_row {
  std::size_t group;
  std::string_view key;
  std::string_view label;
};

}  // namespace korvasto
