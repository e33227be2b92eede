#include "forms/report.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

#include "core/file_error.h"
#include "core/utf8.h"
#include "forms/json_text.h"
#include "forms/terminal_text.h"

namespace korvasto::forms {
namespace {

bool is_wide(std::uint32_t code) {
  return (code >= 0x1100 && code <= 0x115F) || (code >= 0x2E80 && code <= 0xA4CF) ||
         (code >= 0xAC00 && code <= 0xD7A3) || (code >= 0xF900 && code <= 0xFAFF) ||
         (code >= 0xFE30 && code <= 0xFE4F) || (code >= 0xFF00 && code <= 0xFF60) ||
         (code >= 0xFFE0 && code <= 0xFFE6) || (code >= 0x20000 && code <= 0x3FFFD);
}

constexpr std::size_t name_column = 42;

// `rows` are set_rows or block_rows, in the order of the counts.
template <typename Row, std::size_t N>
void add_rows(std::string& out, const std::array<Row, N>& rows, const count_table<N>& counts,
              const count_table<N>& covered, const count_table<N>& entries,
              const count_table<N>& empty) {
  for (std::size_t i = 0; i < N; ++i) {
    const auto name = rows[i].name;
    out += name;
    out.append(name_column - std::min(name_column - 1, display_width(name)), ' ');
    out += padded_left(std::to_string(counts[i].second), 6) + " / " +
           padded_left(std::to_string(rows[i].size), 5) + "  " +
           coverage_bar(covered[i].second, entries[i].second);
    // Only where there are any, so that a font without blanks reads as before.
    if (empty[i].second != 0) out += "  (" + std::to_string(empty[i].second) + " empty)";
    out += "\n";
  }
}

}  // namespace

// A list set's count is made of
// its list's entries alone, but a block's (and so that of a set made of
// blocks) may hold code points Unicode leaves unassigned, which are no
// entries.
catalogue_entries covered_entries(const coverage& counts) {
  catalogue_entries covered{counts.cjk_char_count, counts.unicode_char_count};
  for (std::size_t i = 0; i < block_row_total; ++i) {
    covered.blocks[i].second -= counts.unassigned_count[i].second;
  }
  for (const auto& [set, block] : set_block_parts) {
    covered.sets[row_position(set_rows, set)].second -=
        counts.unassigned_count[row_position(block_rows, block)].second;
  }
  return covered;
}

namespace {

// A row's variation sequences, when the face has a subtable of them.
struct sequence_columns {
  bool present = false;
  bool read = false;
};

sequence_columns sequence_state(const counted_face& face) {
  return {face.sequences.present, face.sequences.present && face.sequences.not_read.empty()};
}

template <typename Row, std::size_t N>
void add_json_array(std::string& out, const count_table<N>& counts, const std::array<Row, N>& rows,
                    const count_table<N>& entries, const count_table<N>& empty, bool checked,
                    sequence_columns state, const count_table<N>& sequence_chars,
                    const count_table<N>& sequences) {
  out += "[";
  for (std::size_t i = 0; i < N; ++i) {
    if (i > 0) out += ", ";
    out += "{\"key\": " + json_string(counts[i].first) +
           ", \"count\": " + std::to_string(counts[i].second) +
           ", \"size\": " + std::to_string(rows[i].size) +
           ", \"entries\": " + std::to_string(entries[i].second) +
           ", \"empty\": " + (checked ? std::to_string(empty[i].second) : "null");
    if (state.present) {
      out += ", \"sequence_chars\": " +
             (state.read ? std::to_string(sequence_chars[i].second) : "null") +
             ", \"sequences\": " + (state.read ? std::to_string(sequences[i].second) : "null");
    }
    out += "}";
  }
  out += "]";
}

// Says which sets have a number of entries that can count other than their
// size, so that "13058 / 13058" beside 99.9% can be read.
std::string entries_note(const catalogue_entries& entries) {
  std::string named;
  for (std::size_t i = 0; i < set_row_total; ++i) {
    if (entries.sets[i].second == set_rows[i].size) continue;
    named += (named.empty() ? "" : ", ") + std::string(set_rows[i].name) + " " +
             std::to_string(entries.sets[i].second);
  }
  if (named.empty()) return "";
  return "Note: bars and percentages are of the entries that can count: " + named + ".\n";
}

// Says which of the catalogue's blocks count above their size because the
// font maps code points Unicode assigned in them after 13.0, the version of
// their sizes: "20992 / 20989" is then no fault of the font.
std::string assigned_later_note(const coverage& counts) {
  std::string named;
  for (std::size_t i = 0; i < block_total; ++i) {
    const auto later = counts.assigned_later[i].second;
    if (later == 0 || counts.unicode_char_count[i].second <= block_rows[i].size) continue;
    named +=
        (named.empty() ? "" : ", ") + std::string(block_rows[i].name) + " " + std::to_string(later);
  }
  if (named.empty()) return "";
  return "Note: block sizes are Unicode 13.0's. Counted code points Unicode assigned later: " +
         named + ".\n";
}

// A field quoted the CSV way when it holds a comma, a quote or a line end,
// in UTF-8 as JSON gives it.
std::string csv_field(std::string_view raw) {
  const auto valid = valid_utf8(raw);
  const std::string_view text = valid;
  if (text.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(text);
  std::string out = "\"";
  for (const char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

bool says_vertical(const vertical_forms& v) {
  return v.vert || v.vrt2 || v.vhea || v.vmtx || v.upright + v.rotated > 0 || !v.not_read.empty();
}

// Whether the face has what vertical text takes, and how many of the marked
// characters it maps 'vert' gives a glyph of their own.
std::string vertical_text(const vertical_forms& v) {
  if (!says_vertical(v)) return "";
  const auto yes = [](bool has) { return has ? "yes" : "no"; };
  std::string out = std::string("Vertical forms: 'vert' ") + yes(v.vert) + ", 'vrt2' " +
                    yes(v.vrt2) + ", 'vhea' " + yes(v.vhea) + ", 'vmtx' " + yes(v.vmtx) +
                    "; 'vert' gives " + std::to_string(v.upright - v.upright_left.size()) +
                    " of the " + std::to_string(v.upright) +
                    " characters marked Tu a vertical glyph, " +
                    std::to_string(v.rotated - v.rotated_left.size()) + " of the " +
                    std::to_string(v.rotated) + " marked Tr (rotated without one)\n";
  if (!v.not_read.empty()) {
    out += "  Note: its 'GSUB' table is not sound: " + v.not_read + ".\n";
  }
  for (const auto& note : v.notes) out += "  Note: 'vert': " + note + ".\n";
  return out;
}

std::string vertical_json(const vertical_forms& v) {
  const auto b = [](bool has) { return has ? "true" : "false"; };
  return std::string(", \"vertical\": {\"vert\": ") + b(v.vert) + ", \"vrt2\": " + b(v.vrt2) +
         ", \"vhea\": " + b(v.vhea) + ", \"vmtx\": " + b(v.vmtx) +
         ", \"upright\": " + std::to_string(v.upright) +
         ", \"upright_vert\": " + std::to_string(v.upright - v.upright_left.size()) +
         ", \"rotated\": " + std::to_string(v.rotated) +
         ", \"rotated_vert\": " + std::to_string(v.rotated - v.rotated_left.size()) + "}";
}

// The face's variation sequences, then a line for each row that has any.
std::string sequences_text(const face_sequences& found) {
  if (!found.present) return "";
  if (!found.not_read.empty()) {
    return "Variation sequences: not read, since the 'cmap' subtable of format 14 is not "
           "sound: " +
           found.not_read + ".\n";
  }
  std::string out = "Variation sequences: " + std::to_string(found.total) + " of " +
                    std::to_string(found.bases) + " characters\n";
  const auto add = [&](const auto& rows, const auto& chars, const auto& sequences) {
    for (std::size_t i = 0; i < rows.size(); ++i) {
      if (chars[i].second == 0) continue;
      const std::string name = "  " + std::string(rows[i].name);
      out += name;
      out.append(name_column - std::min(name_column - 1, display_width(name)), ' ');
      out += padded_left(std::to_string(chars[i].second), 6) + " characters, " +
             std::to_string(sequences[i].second) + " sequences\n";
    }
  };
  add(set_rows, found.chars.cjk_char_count, found.sequences.cjk_char_count);
  add(block_rows, found.chars.unicode_char_count, found.sequences.unicode_char_count);
  return out;
}

std::string code_pages_text(const code_pages& pages) {
  std::string out;
  if (!pages.os2_failure.empty()) {
    out += "Code pages: the font's 'OS/2' table cannot be read (" + pages.os2_failure +
           "), so it declares none.\n";
  } else if (!pages.has_os2) {
    out += "Code pages: the font has no 'OS/2' table, so it declares none.\n";
  }
  for (const auto& page : pages.pages) {
    out += "Code page " + std::to_string(page.number) + " (" + std::string(page.script) +
           "): " + (page.declared ? "declared" : "not declared");
    if (page.covered) {
      const auto set = set_rows[row_position(set_rows, *page.set)].name;
      out += std::string(*page.covered ? ", covers all of " : ", does not cover all of ") +
             std::string(set);
    }
    out += "\n";
    const auto advice = code_page_advice(page);
    if (!advice.empty()) out += "  The font " + advice + "\n";
  }
  return out;
}

std::string code_pages_json(const code_pages& pages) {
  std::string out = "{\"os2\": " + std::string(pages.has_os2 ? "true" : "false");
  if (!pages.os2_failure.empty()) out += ", \"os2_not_read\": " + json_string(pages.os2_failure);
  for (const auto& page : pages.pages) {
    out += ", \"" + std::to_string(page.number) +
           "\": {\"declared\": " + (page.declared ? "true" : "false");
    if (page.covered) out += std::string(", \"covered\": ") + (*page.covered ? "true" : "false");
    out += "}";
  }
  return out + "}";
}

// A stack's faces under its heading, with what each gives first.
std::string members_text(const std::vector<stack_member>& members) {
  std::string out = "Stack of " + std::to_string(members.size()) +
                    " faces, each character from the first that maps it:\n";
  for (std::size_t i = 0; i < members.size(); ++i) {
    const auto& member = members[i];
    out += "  " + std::to_string(i + 1) + ". " +
           terminal_text(member.file + ", face " + std::to_string(member.index) +
                         (member.name.empty() ? "" : ": " + member.name)) +
           ", " + std::to_string(member.codes_first) + " characters first\n";
  }
  return out;
}

// "members": [{"file", "index", "name", "codes", "first": {"<key>": N, ...}}]:
// what each face of a stack gives first, every code and row by row.
std::string members_json(const std::vector<stack_member>& members) {
  std::string out = "[";
  for (const auto& member : members) {
    if (out.size() > 1) out += ", ";
    out += "{\"file\": " + json_string(member.file) +
           ", \"index\": " + std::to_string(member.index) +
           ", \"name\": " + json_string(member.name) +
           ", \"codes\": " + std::to_string(member.codes_first) + ", \"first\": {";
    std::string rows;
    const auto add = [&](const auto& table) {
      for (const auto& [key, count] : table) {
        rows += (rows.empty() ? "" : ", ") + json_string(key) + ": " + std::to_string(count);
      }
    };
    add(member.first.cjk_char_count);
    add(member.first.unicode_char_count);
    if (member.chars_first) rows += ", \"chars\": " + std::to_string(*member.chars_first);
    out += rows + "}}";
  }
  return out + "]";
}

}  // namespace

std::optional<std::size_t> compat_variants_count(const counted_face& face) {
  if (!face.members.empty() || !face.sequences.not_read.empty()) return std::nullopt;
  return face.sequences.compat.count();
}

std::string padded_left(const std::string& text, std::size_t width) {
  return std::string(text.size() < width ? width - text.size() : 0, ' ') + text;
}

std::size_t display_width(std::string_view text) {
  std::size_t width = 0;
  while (!text.empty()) {
    const auto length = std::max<std::size_t>(1, utf8_sequence_length(text));
    const auto code = single_code_point(text.substr(0, length));
    width += code && is_wide(*code) ? 2 : 1;
    text.remove_prefix(std::min(length, text.size()));
  }
  return width;
}

std::string coverage_bar(std::size_t count, std::size_t size, std::size_t width) {
  // Rounded down, in whole numbers: a full bar and "100.0%" mean that nothing
  // is missing, however close the count comes.
  const std::size_t full = size == 0 ? 0 : count >= size ? width : count * width / size;
  const std::size_t permille = size == 0 ? 0 : count * 1000 / size;
  std::string bar;
  for (std::size_t i = 0; i < width; ++i) bar += i < full ? "█" : "░";
  char percent[32];
  std::snprintf(percent, sizeof percent, " %3zu.%zu%%", permille / 10, permille % 10);
  return bar + percent;
}

std::string text_report(const counted_face& face) {
  std::string out = face.file;
  if (face.face_count > 1) out += ", face " + std::to_string(face.index);
  if (!face.name.empty()) out += ": " + face.name;
  out = terminal_text(out) + "\n";
  if (!face.members.empty()) out += members_text(face.members);
  const auto covered = covered_entries(face.counts);
  add_rows(out, set_rows, face.counts.cjk_char_count, covered.sets, face.entries.sets,
           face.empty_counts.cjk_char_count);
  add_rows(out, block_rows, face.counts.unicode_char_count, covered.blocks, face.entries.blocks,
           face.empty_counts.unicode_char_count);
  if (face.chars) {
    const auto name = terminal_text(face.chars->name);
    out += name;
    out.append(name_column - std::min(name_column - 1, display_width(name)), ' ');
    out += padded_left(std::to_string(face.chars->count), 6) + " / " +
           padded_left(std::to_string(face.chars->size), 5) + "  " +
           coverage_bar(face.chars->count, face.chars->size);
    if (face.chars_empty != 0) out += "  (" + std::to_string(face.chars_empty) + " empty)";
    out += "\n";
  }
  if (const auto compat = compat_variants_count(face)) {
    out += compat_variants_name;
    out.append(name_column - std::min(name_column - 1, compat_variants_name.size()), ' ');
    out += padded_left(std::to_string(*compat), 6) + " / " +
           padded_left(std::to_string(compat_variants.size()), 5) + "  " +
           coverage_bar(*compat, compat_variants.size()) + "\n";
  }
  out += entries_note(face.entries) + assigned_later_note(face.counts);
  if (!face.empty.not_checked.empty()) {
    out += "Empty glyphs: not checked, since " + face.empty.not_checked + ".\n";
  }
  out += sequences_text(face.sequences) + vertical_text(face.vertical);
  if (!face.members.empty()) {
    return out + "Code pages: declared face by face, so a stack declares none.\n";
  }
  return out + code_pages_text(face.pages);
}

std::string json_report(const counted_face& face) {
  std::string out = "{\"font\": " + json_string(face.file) + ", \"sets\": ";
  const bool checked = face.empty.not_checked.empty();
  const auto state = sequence_state(face);
  const auto& found = face.sequences;
  add_json_array(out, face.counts.cjk_char_count, set_rows, face.entries.sets,
                 face.empty_counts.cjk_char_count, checked, state, found.chars.cjk_char_count,
                 found.sequences.cjk_char_count);
  out += ", \"blocks\": ";
  add_json_array(out, face.counts.unicode_char_count, block_rows, face.entries.blocks,
                 face.empty_counts.unicode_char_count, checked, state,
                 found.chars.unicode_char_count, found.sequences.unicode_char_count);
  if (face.chars) {
    out += ", \"chars\": {\"name\": " + json_string(face.chars->name) +
           ", \"count\": " + std::to_string(face.chars->count) +
           ", \"size\": " + std::to_string(face.chars->size) +
           ", \"empty\": " + (checked ? std::to_string(face.chars_empty) : "null") + "}";
  }
  const auto compat = compat_variants_count(face);
  out += ", \"sequence_rows\": [{\"key\": " + json_string(compat_variants_key) +
         ", \"count\": " + (compat ? std::to_string(*compat) : "null") +
         ", \"size\": " + std::to_string(compat_variants.size()) + "}]";
  out += ", \"index\": " + std::to_string(face.index) + ", \"name\": " + json_string(face.name) +
         ", \"empty_checked\": " + (checked ? "true" : "false");
  if (!checked) out += ", \"empty_not_checked\": " + json_string(face.empty.not_checked);
  if (state.present && !state.read) {
    out += ", \"sequences_not_read\": " + json_string(found.not_read);
  }
  if (says_vertical(face.vertical)) out += vertical_json(face.vertical);
  std::string requirements;
  if (!face.requirements.empty()) {
    requirements = ", \"requirements\": [";
    for (const auto& check : face.requirements) {
      if (&check != &face.requirements.front()) requirements += ", ";
      requirements += "{\"key\": " + json_string(check.key) +
                      ", \"want\": " + json_string(check.want) +
                      ", \"met\": " + (check.met ? "true" : "false") + "}";
    }
    requirements += "]";
  }
  if (!face.members.empty()) {
    return out + ", \"code_pages\": null, \"members\": " + members_json(face.members) +
           requirements + "}\n";
  }
  return out + ", \"code_pages\": " + code_pages_json(face.pages) + requirements + "}\n";
}

std::string csv_header(bool own) {
  std::string out = "file,index,name";
  for (const auto& set : set_rows) out += "," + std::string(set.key);
  for (const auto& block : block_rows) out += "," + std::string(block.key);
  for (const auto& set : set_rows) out += "," + std::string(set.key) + " entries";
  for (const auto& block : block_rows) out += "," + std::string(block.key) + " entries";
  for (const auto& set : set_rows) out += "," + std::string(set.key) + " empty";
  for (const auto& block : block_rows) out += "," + std::string(block.key) + " empty";
  out += ",cp936 declared,cp936 covered,cp950 declared,cp950 covered";
  if (own) out += ",chars,chars entries,chars empty";
  for (const auto& set : set_rows) out += "," + std::string(set.key) + " sequence chars";
  for (const auto& block : block_rows) out += "," + std::string(block.key) + " sequence chars";
  for (const auto& set : set_rows) out += "," + std::string(set.key) + " sequences";
  for (const auto& block : block_rows) out += "," + std::string(block.key) + " sequences";
  out += ",vert,vrt2,vhea,vmtx,upright,upright vert,rotated,rotated vert";
  out += "," + std::string(compat_variants_key);
  return out + "\n";
}

std::string csv_row(const counted_face& face) {
  std::string out =
      csv_field(face.file) + "," + std::to_string(face.index) + "," + csv_field(face.name);
  for (const auto& [key, count] : face.counts.cjk_char_count) out += "," + std::to_string(count);
  for (const auto& [key, count] : face.counts.unicode_char_count)
    out += "," + std::to_string(count);
  for (const auto& [key, entries] : face.entries.sets) out += "," + std::to_string(entries);
  for (const auto& [key, entries] : face.entries.blocks) out += "," + std::to_string(entries);
  const bool checked = face.empty.not_checked.empty();
  const auto empty = [&](std::size_t count) { return checked ? std::to_string(count) : ""; };
  for (const auto& [key, count] : face.empty_counts.cjk_char_count) out += "," + empty(count);
  for (const auto& [key, count] : face.empty_counts.unicode_char_count) out += "," + empty(count);
  const auto yes = [](bool value) { return value ? ",true" : ",false"; };
  // A stack declares none: its columns stay blank.
  if (!face.members.empty()) out += ",,,,";
  for (const auto& page : face.pages.pages) {
    if (!page.covered) continue;  // 936 and 950, the code pages of a set
    out += yes(page.declared);
    out += yes(*page.covered);
  }
  if (face.chars) {
    out += "," + std::to_string(face.chars->count) + "," + std::to_string(face.chars->size) + "," +
           empty(face.chars_empty);
  }
  // Blank where the face has no variation sequences to read.
  const bool read = sequence_state(face).read;
  const auto sequence = [&](const auto& table) {
    for (const auto& [key, count] : table) out += "," + (read ? std::to_string(count) : "");
  };
  sequence(face.sequences.chars.cjk_char_count);
  sequence(face.sequences.chars.unicode_char_count);
  sequence(face.sequences.sequences.cjk_char_count);
  sequence(face.sequences.sequences.unicode_char_count);
  const auto compat = compat_variants_count(face);
  const auto compat_column = "," + (compat ? std::to_string(*compat) : "");
  // A stack's faces are not one font's tables: its columns stay blank.
  if (!face.members.empty()) return out + ",,,,,,,," + compat_column + "\n";
  const auto& v = face.vertical;
  out += yes(v.vert);
  out += yes(v.vrt2);
  out += yes(v.vhea);
  out += yes(v.vmtx);
  for (const auto n : {v.upright, v.upright - v.upright_left.size(), v.rotated,
                       v.rotated - v.rotated_left.size()}) {
    out += "," + std::to_string(n);
  }
  return out + compat_column + "\n";
}

}  // namespace korvasto::forms
