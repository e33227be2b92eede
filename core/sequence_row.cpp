#include "core/sequence_row.h"

#include <algorithm>

namespace korvasto {

bool is_sequence_row_key(std::string_view key) { return key == compat_variants_key; }

std::optional<std::size_t> compat_variant_index(char_code base, char_code selector) {
  // Every one of them uses U+FE00-FE02: a test that spares the search for
  // the ideographic selectors (U+E0100...), which most sequences use.
  if (selector < 0xFE00 || selector > 0xFE0F) return std::nullopt;
  const auto before = [](const standardized_variant& a, const standardized_variant& b) {
    return a.base != b.base ? a.base < b.base : a.selector < b.selector;
  };
  const standardized_variant wanted{base, selector};
  const auto found =
      std::lower_bound(compat_variants.begin(), compat_variants.end(), wanted, before);
  if (found == compat_variants.end() || found->base != base || found->selector != selector) {
    return std::nullopt;
  }
  return static_cast<std::size_t>(found - compat_variants.begin());
}

std::vector<standardized_variant> missing_compat_variants(const compat_support& supported) {
  std::vector<standardized_variant> missing;
  for (std::size_t i = 0; i < compat_variants.size(); ++i) {
    if (!supported.test(i)) missing.push_back(compat_variants[i]);
  }
  return missing;
}

}  // namespace korvasto
