#include "forms/html_report.h"

#include "core/code_runs.h"
#include "core/file_error.h"
#include "core/global_var.h"
#include "core/row_codes.h"
#include "core/utf8.h"
#include "forms/json_text.h"
#include "forms/page_resources.h"

namespace korvasto::forms {
namespace {

// The label korvasto-zh gives a set: the one of its group.
std::string_view zh_set_name(std::string_view key, std::string_view name) {
  for (const auto& zh : zh_set_rows) {
    if (zh.key == key) return zh.label;
  }
  return name;
}

// A face's counts in the order of `html_rows`, then its own row's.
std::vector<std::size_t> row_counts(const counted_face& face) {
  std::vector<std::size_t> out;
  for (const auto& [key, count] : face.counts.cjk_char_count) out.push_back(count);
  for (const auto& [key, count] : face.counts.unicode_char_count) out.push_back(count);
  if (face.chars) out.push_back(face.chars->count);
  return out;
}

void add_head(std::string& out) {
  out +=
      "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
      "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; script-src '";
  out += page_script_hash;
  out += "'; style-src '";
  out += page_style_hash;
  out +=
      "'; base-uri 'none'; form-action 'none'\">\n"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
      "<meta name=\"generator\" content=\"korvasto-cli\">\n"
      "<title>Korvasto coverage report</title>\n<style>";
  out += page_style;
  out += "</style>\n</head>\n";
}

// A face's empty glyphs: "empty" maps the rows that have any, by their
// place, to their number; it is null, with "emptyNote" saying why, when they
// were not checked. "codePages" holds for each of face.pages.pages whether it
// is declared, and for those of a set whether it is covered and what follows
// for a user when the two disagree; "noOs2" marks a face without 'OS/2'. A
// stack's is empty.
void add_release_data(std::string& out, const counted_face& face) {
  if (face.empty.not_checked.empty()) {
    out += ", \"empty\": {";
    std::vector<std::size_t> empty;
    for (const auto& [key, count] : face.empty_counts.cjk_char_count) empty.push_back(count);
    for (const auto& [key, count] : face.empty_counts.unicode_char_count) empty.push_back(count);
    if (face.chars) empty.push_back(face.chars_empty);
    bool first = true;
    for (std::size_t r = 0; r < empty.size(); ++r) {
      if (empty[r] == 0) continue;
      out += (first ? "\"" : ", \"") + std::to_string(r) + "\": " + std::to_string(empty[r]);
      first = false;
    }
    out += "}";
  } else {
    out += ", \"empty\": null, \"emptyNote\": " +
           script_string("Empty glyphs not checked: " + face.empty.not_checked + ".");
  }
  // A stack declares no code pages: its cells stay blank.
  if (!face.members.empty()) {
    out += ", \"codePages\": []";
    return;
  }
  if (!face.pages.has_os2) out += ", \"noOs2\": true";
  out += ", \"codePages\": [";
  for (std::size_t p = 0; p < face.pages.pages.size(); ++p) {
    const auto& page = face.pages.pages[p];
    out += (p ? ", [" : "[") + std::string(page.declared ? "1" : "0");
    if (page.covered) {
      out += std::string(*page.covered ? ", 1" : ", 0");
      const auto advice = code_page_advice(page);
      if (!advice.empty()) out += ", " + script_string("The font " + advice);
    }
    out += "]";
  }
  out += "]";
}

// The code pages each face's "codePages" speaks of, in its order.
void add_code_pages(std::string& out) {
  out += ",\n\"codePages\": [";
  const code_pages pages;
  for (std::size_t p = 0; p < pages.pages.size(); ++p) {
    const auto& page = pages.pages[p];
    out += (p ? ", " : "") + std::string("{\"number\": ") + std::to_string(page.number) +
           ", \"script\": " + script_string(page.script);
    if (page.set) {
      out += ", \"set\": " + script_string(set_rows[row_position(set_rows, *page.set)].name);
    }
    out += "}";
  }
  out += "]";
}

// The data the script draws the page from, in a block the browser never
// runs: each row's entries and each face's codes among them, as runs.
void add_data(std::string& out, const std::vector<html_row>& rows,
              const std::vector<html_face>& faces) {
  out += "<script type=\"application/json\" id=\"korvasto-data\">{\"rows\": [";
  std::vector<code_run> all_entries;
  for (std::size_t r = 0; r < rows.size(); ++r) {
    const auto& row = rows[r];
    out += (r ? ",\n" : "\n") + std::string("{\"key\": ") + script_string(row.key) +
           ", \"name\": " + script_string(row.name) + ", \"zh\": " + script_string(row.zh_name) +
           ", \"group\": " + script_string(row.group) +
           ", \"groupZh\": " + script_string(row.group_zh) +
           ", \"size\": " + std::to_string(row.size) + ", \"entries\": \"" +
           runs_text(row.entries) + "\"}";
    all_entries.insert(all_entries.end(), row.entries.begin(), row.entries.end());
  }
  // What a face maps beyond every row's entries is never missing, so it is
  // left out.
  join_runs(all_entries);
  out += "],\n\"faces\": [";
  for (std::size_t f = 0; f < faces.size(); ++f) {
    const auto& face = faces[f];
    out += (f ? ",\n" : "\n") + std::string("{\"name\": ") + script_string(face.result.name) +
           ", \"file\": " + script_string(face.result.file) + ", \"fileName\": " +
           script_string(path_text(path_from_text(face.result.file).filename())) +
           ", \"index\": " + std::to_string(face.result.index) +
           ", \"faces\": " + std::to_string(face.result.face_count) + ", \"counts\": [";
    for (std::size_t r = 0; r < face.counts.size(); ++r) {
      out += (r ? ", " : "") + std::to_string(face.counts[r]);
    }
    out += "], \"codes\": \"" + runs_text(common_runs(face.result.codes, all_entries)) + "\"";
    add_release_data(out, face.result);
    out += "}";
  }
  out += "]";
  add_code_pages(out);
  out += "}</script>\n";
}

}  // namespace

std::vector<html_row> html_rows(const character_lists& lists) {
  std::vector<html_row> rows;
  for (const auto& set : set_rows) {
    rows.push_back({std::string(set.key), std::string(set.name),
                    std::string(zh_set_name(set.key, set.name)), "Character sets", "字符集",
                    set.size, row_codes(set.key, lists).entries()});
  }
  for (const auto& block : block_rows) {
    rows.push_back({std::string(block.key), std::string(block.name), std::string(block.cn_name),
                    "Unicode blocks", "统一码区块", block.size,
                    row_codes(block.key, lists).entries()});
  }
  return rows;
}

std::vector<html_row> html_rows(const character_lists& lists, const own_chars* own) {
  auto rows = html_rows(lists);
  if (!own) return rows;
  rows.push_back({std::string(own_chars_key), own->name, own->name, "Your characters", "自选字符",
                  own->codes.size(), row_codes(own_chars_key, lists, own).entries()});
  return rows;
}

html_face html_face_of(counted_face result) {
  auto counts = row_counts(result);
  return {std::move(result), std::move(counts)};
}

std::string html_text(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    const auto byte = static_cast<unsigned char>(text[i]);
    const auto length = utf8_sequence_length(text.substr(i));
    const auto code = length ? single_code_point(text.substr(i, length)) : std::nullopt;
    if (!code || (*code < 0x20 && *code != '\t' && *code != '\n') ||
        (*code >= 0x7F && *code < 0xA0)) {
      out += "\xEF\xBF\xBD";
      i += length ? length : 1;
      continue;
    }
    switch (byte) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        out.append(text.substr(i, length));
    }
    i += length;
  }
  return out;
}

std::string script_string(std::string_view text) {
  const auto json = json_string(text);
  std::string out;
  for (std::size_t i = 0; i < json.size(); ++i) {
    const char c = json[i];
    if (c == '<') {
      out += "\\u003c";
    } else if (c == '>') {
      out += "\\u003e";
    } else if (c == '&') {
      out += "\\u0026";
    } else if (json.compare(i, 3, "\xE2\x80\xA8") == 0 || json.compare(i, 3, "\xE2\x80\xA9") == 0) {
      out += json[i + 2] == '\xA8' ? "\\u2028" : "\\u2029";
      i += 2;
    } else {
      out += c;
    }
  }
  return out;
}

std::string runs_text(const std::vector<code_run>& runs) {
  std::string out;
  std::uint32_t next = 0;
  for (const auto& run : runs) {
    if (!out.empty()) out += ',';
    out += base36(run.first - next);
    if (run.last > run.first) out += "." + base36(run.last - run.first);
    next = run.last + 1;
  }
  return out;
}

std::string html_report(const std::vector<html_row>& rows, const std::vector<html_face>& faces) {
  std::string out;
  add_head(out);
  out += "<body>\n<header>\n<h1>Korvasto coverage report</h1>\n<p>" + std::to_string(faces.size()) +
         (faces.size() == 1 ? " face" : " faces") +
         ", counted against the Chinese character sets and the Unicode CJK blocks. "
         "Each cell shows the face's count of the row's size, the percentage (rounded "
         "down) and a bar.</p>\n"
         "<p class=\"legend\"><span>✓ nothing missing</span><span>★ most in the row</span>"
         "<span>Click a cell, or focus it and press Enter, to see what the face "
         "lacks.</span><span>Activate a row's name to sort the faces by it.</span></p>\n"
         "<p>Bars and percentages are of the row's entries that can count "
         "and that the face maps, so only a row with nothing missing reads 100%; where the "
         "entries of a row that can count are another number than its size, the row names "
         "it.</p>\n</header>\n"
         "<main id=\"report\">\n<noscript><p class=\"notice\">The matrix is drawn by the "
         "page's own script: allow scripts for this file to see it.</p></noscript>\n</main>\n";
  add_data(out, rows, faces);
  out += "<script>";
  out += page_script;
  out += "</script>\n</body>\n</html>\n";
  return out;
}

}  // namespace korvasto::forms
