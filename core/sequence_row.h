// The later row of variation sequences, "compat-variants": of the
// standardized variation sequences of the CJK compatibility ideographs, which
// a face supports. Its entries are pairs (base, selector), not characters, so
// it is a row of korvasto-cli and its report alone: the windows' rows and
// row_codes stay rows of characters.
#pragma once

#include <bitset>
#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include "core/char_code.h"
#include "core/compat_variants.h"

namespace korvasto {

inline constexpr std::string_view compat_variants_key = "compat-variants";
inline constexpr std::string_view compat_variants_name = "CJK compatibility variation sequences";

// True for the key of a row of sequences.
bool is_sequence_row_key(std::string_view key);

// Which of compat_variants a face supports, by their position there.
using compat_support = std::bitset<compat_variants.size()>;

// The position of (base, selector) in compat_variants, or nothing.
std::optional<std::size_t> compat_variant_index(char_code base, char_code selector);

// The sequences of compat_variants that `supported` lacks, ascending: what
// --missing compat-variants lists.
std::vector<standardized_variant> missing_compat_variants(const compat_support& supported);

}  // namespace korvasto
