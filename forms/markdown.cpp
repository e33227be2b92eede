#include "forms/markdown.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string_view>

#include "core/global_var.h"
#include "core/utf8.h"
#include "forms/report.h"

namespace korvasto::forms {
namespace {

constexpr std::string_view replacement = "\xEF\xBF\xBD";

// Calls `each` with every character of `text`, a byte that is no UTF-8 as
// nothing.
template <typename Each>
void for_each_char(std::string_view text, Each each) {
  while (!text.empty()) {
    const auto length = utf8_sequence_length(text);
    const auto code = length ? single_code_point(text.substr(0, length)) : std::nullopt;
    each(code, text.substr(0, length ? length : 1));
    text.remove_prefix(length ? length : 1);
  }
}

bool control(std::optional<std::uint32_t> code) {
  return !code || *code < 0x20 || (*code >= 0x7F && *code < 0xA0) || *code == 0x2028 ||
         *code == 0x2029;
}

// `text` as Markdown that reads as it is in a paragraph, a heading or a
// table cell: every ASCII punctuation mark escaped (| included), control
// characters and what is not UTF-8 as U+FFFD.
std::string inline_text(std::string_view text) {
  std::string out;
  for_each_char(text, [&](std::optional<std::uint32_t> code, std::string_view bytes) {
    if (control(code)) {
      out += replacement;
    } else if (*code < 0x80 && std::ispunct(static_cast<unsigned char>(*code))) {
      out += '\\';
      out += bytes;
    } else {
      out += bytes;
    }
  });
  return out;
}

// `text` inside an HTML element of the summary: & < > " as references,
// control characters (line ends too, which could end the block) as U+FFFD.
std::string html_inline(std::string_view text) {
  std::string out;
  for_each_char(text, [&](std::optional<std::uint32_t> code, std::string_view bytes) {
    if (control(code)) {
      out += replacement;
    } else if (*code == '&') {
      out += "&amp;";
    } else if (*code == '<') {
      out += "&lt;";
    } else if (*code == '>') {
      out += "&gt;";
    } else if (*code == '"') {
      out += "&quot;";
    } else {
      out += bytes;
    }
  });
  return out;
}

// "83.4%", rounded down as the text report's percentage is.
std::string percent(std::size_t covered, std::size_t entries) {
  const std::size_t permille = entries == 0 ? 1000 : covered * 1000 / entries;
  char text[32];
  std::snprintf(text, sizeof text, "%zu.%zu%%", permille / 10, permille % 10);
  return text;
}

std::string face_title(const counted_face& face) {
  std::string title = face.file + ", face " + std::to_string(face.index);
  if (!face.name.empty()) title += ": " + face.name;
  return title;
}

const char* mark(bool complete, const requirement_check* check) {
  if (check) return check->met ? "✅" : "❌";
  return complete ? "✅" : "➖";
}

const requirement_check* check_of(const counted_face& face, std::string_view key) {
  for (const auto& check : face.requirements) {
    if (check.key == key) return &check;
  }
  return nullptr;
}

std::string want_text(const requirement_check& check) { return "≥ " + check.want; }

// One line of a face's table, its name Markdown already (`inline_text`).
// Without spaces around the cells nor a closing pipe, which GitHub's tables
// do without: a face's forty lines are the bulk of a summary of a hundred
// faces, and the room they leave is the missing characters'.
std::string row_line(const std::string& name, std::size_t count, std::size_t size,
                     std::size_t covered, std::size_t entries, const requirement_check* check) {
  return "|" + name + "|" + std::to_string(count) + " / " + std::to_string(size) + "|" +
         percent(covered, entries) + "|" + (check ? want_text(*check) : "") + "|" +
         mark(covered >= entries, check) + "\n";
}

std::string face_table(const counted_face& face) {
  std::string out = "|Row|Count / size|Share|Required||\n|:--|--:|--:|:--|:-:\n";
  const auto covered = covered_entries(face.counts);
  for (std::size_t i = 0; i < set_rows.size(); ++i) {
    // The catalogue's names hold no character Markdown reads as markup.
    out += row_line(std::string(set_rows[i].name), face.counts.cjk_char_count[i].second,
                    set_rows[i].size, covered.sets[i].second, face.entries.sets[i].second,
                    check_of(face, set_rows[i].key));
  }
  for (std::size_t i = 0; i < block_rows.size(); ++i) {
    out += row_line(std::string(block_rows[i].name), face.counts.unicode_char_count[i].second,
                    block_rows[i].size, covered.blocks[i].second, face.entries.blocks[i].second,
                    check_of(face, block_rows[i].key));
  }
  if (face.chars) {
    out += row_line(inline_text(face.chars->name), face.chars->count, face.chars->size,
                    face.chars->count, face.chars->size, check_of(face, "chars"));
  }
  if (const auto compat = compat_variants_count(face)) {
    const auto size = compat_variants.size();
    out += row_line(std::string(compat_variants_name), *compat, size, *compat, size,
                    check_of(face, compat_variants_key));
  }
  return out;
}

// The keys of the rows the run requires, in the order of --require.
std::vector<std::string> required_keys(const std::vector<counted_face>& faces) {
  std::vector<std::string> keys;
  for (const auto& face : faces) {
    for (const auto& check : face.requirements) {
      if (std::find(keys.begin(), keys.end(), check.key) == keys.end()) keys.push_back(check.key);
    }
  }
  return keys;
}

std::string overview(const std::vector<counted_face>& faces) {
  const auto keys = required_keys(faces);
  std::size_t met = 0, unmet = 0;
  for (const auto& face : faces) {
    for (const auto& check : face.requirements) ++(check.met ? met : unmet);
  }
  std::string out = std::to_string(faces.size()) + (faces.size() == 1 ? " face" : " faces");
  if (keys.empty()) return out + " counted.\n\n";
  out += ": " + std::string(unmet == 0 ? "✅ " : "❌ ") + std::to_string(met) + " of " +
         std::to_string(met + unmet) + " requirements met, " + std::to_string(unmet) +
         " unmet.\n\n| Face |";
  for (const auto& key : keys) out += " " + inline_text(key) + " |";
  out += "\n| :-- |";
  for (std::size_t i = 0; i < keys.size(); ++i) out += " --: |";
  out += "\n";
  for (const auto& face : faces) {
    out += "| " + inline_text(face_title(face)) + " |";
    for (const auto& key : keys) {
      const auto* check = check_of(face, key);
      out += check ? " " + std::to_string(check->covered) + " / " + std::to_string(check->entries) +
                         " " + want_text(*check) + " " + mark(false, check) + " |"
                   : " |";
    }
    out += "\n";
  }
  return out + "\n";
}

// The parts of the summary in order: text, and the lists of missing
// characters, which are made to fit what the text leaves.
struct piece {
  std::string text;
  const requirement_check* list = nullptr;
};

// The first characters of `check.first_missing` that fit `budget` bytes,
// then how many more there are.
std::string missing_list(const requirement_check& check, std::size_t budget) {
  std::string chars;
  std::size_t shown = 0;
  for (const auto code : check.first_missing) {
    const auto text = inline_text(utf8_encode(code));
    if (chars.size() + text.size() > budget) break;
    chars += text;
    ++shown;
  }
  std::string out = chars.empty() ? "" : chars + "\n\n";
  if (shown < check.missing())
    out += "… and " + std::to_string(check.missing() - shown) + " more.\n\n";
  return out;
}

}  // namespace

std::string markdown_report(const std::vector<counted_face>& faces,
                            const std::vector<std::string>& failures, std::size_t limit) {
  std::vector<piece> pieces;
  pieces.push_back({"## Korvasto coverage\n\n" + overview(faces)});
  for (const auto& face : faces) {
    std::string text = "### " + inline_text(face_title(face)) + "\n\n" + face_table(face) + "\n";
    for (const auto& check : face.requirements) {
      if (check.met) continue;
      pieces.push_back({std::move(text)});
      pieces.push_back({"<details><summary>" + html_inline(check.key) + ": " +
                        std::to_string(check.missing()) + " missing</summary>\n\n"});
      pieces.push_back({"", &check});
      text = "</details>\n\n";
    }
    pieces.push_back({std::move(text)});
  }
  if (!failures.empty()) {
    std::string text = "### Not counted\n\n";
    for (const auto& failure : failures) text += "- " + inline_text(failure) + "\n";
    pieces.push_back({std::move(text) + "\n"});
  }
  // The text as it is, and for each list room for its last line; what is
  // left is shared out evenly among the lists.
  constexpr std::size_t tail = 40;
  std::size_t fixed = 0, lists = 0;
  for (const auto& part : pieces) {
    fixed += part.list ? tail : part.text.size();
    lists += part.list != nullptr;
  }
  const std::size_t budget = lists == 0 || fixed >= limit ? 0 : (limit - fixed) / lists;
  std::string out;
  for (const auto& part : pieces) out += part.list ? missing_list(*part.list, budget) : part.text;
  return out;
}

}  // namespace korvasto::forms
