#include "core/code_pages.h"

#include "core/global_var.h"

namespace korvasto {

code_pages check_code_pages(const std::optional<os2_table>& os2, const coverage& counts,
                            const catalogue_entries& entries) {
  code_pages out;
  out.has_os2 = os2.has_value();
  const std::uint32_t range = os2 ? os2->code_page_range1 : 0;
  const std::array<unsigned, 4> bits{18, 20, 17, 19};
  for (std::size_t i = 0; i < out.pages.size(); ++i) {
    auto& page = out.pages[i];
    page.declared = (range >> bits[i] & 1) != 0;
    if (!page.set) continue;
    const auto set = row_position(set_rows, *page.set);
    page.covered = counts.cjk_char_count[set].second >= entries.sets[set].second;
  }
  return out;
}

std::string code_page_advice(const code_page& page) {
  if (!page.covered || *page.covered == page.declared) return "";
  const auto set = std::string(set_rows[row_position(set_rows, *page.set)].name);
  const auto number = std::to_string(page.number);
  const auto script = std::string(page.script);
  if (*page.covered) {
    return "covers all of " + set + " but does not declare code page " + number +
           ", so Windows programs may not choose it for " + script + ".";
  }
  return "declares code page " + number + " but does not cover all of " + set +
         ", so Windows programs may choose it for " + script + " and show gaps.";
}

}  // namespace korvasto
