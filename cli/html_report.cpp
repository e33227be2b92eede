#include "cli/html_report.h"

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <random>
#include <system_error>

#include "cli/json_text.h"
#include "cli/output.h"
#include "cli/page_resources.h"
#include "core/file_error.h"
#include "core/global_var.h"
#include "core/missing_char.h"
#include "core/utf8.h"

namespace korvasto::cli {
namespace {

namespace fs = std::filesystem;

// One row of the matrix, whichever table it comes from.
struct row {
  std::string_view key;
  std::string_view name;     // As korvasto-en and the text output show it.
  std::string_view zh_name;  // As korvasto-zh shows it.
  std::size_t size;
};

// The label korvasto-zh gives a set: the one of its group.
std::string_view zh_set_name(std::string_view key, std::string_view name) {
  for (const auto& zh : zh_set_rows) {
    if (zh.key == key) return zh.label;
  }
  return name;
}

// The rows korvasto-cli prints, in its order: the sets, then the blocks.
std::vector<row> report_rows() {
  std::vector<row> rows;
  for (const auto& set : set_rows) {
    rows.push_back({set.key, set.name, zh_set_name(set.key, set.name), set.size});
  }
  for (const auto& block : block_rows) {
    rows.push_back({block.key, block.name, block.cn_name, block.size});
  }
  return rows;
}

// A face's counts, or the entries that can count, in the order of `report_rows`.
std::vector<std::size_t> row_counts(const count_table<set_row_total>& sets,
                                    const count_table<block_row_total>& blocks) {
  std::vector<std::size_t> out;
  for (const auto& [key, count] : sets) out.push_back(count);
  for (const auto& [key, count] : blocks) out.push_back(count);
  return out;
}

// The percentage as the text rows show it ("83.4%"), so that what reads as
// complete follows one rule everywhere.
std::string percent_text(std::size_t count, std::size_t size) {
  auto text = coverage_bar(count, size, 0);
  text.erase(0, text.find_first_not_of(' '));
  return text;
}

std::string face_label(const face_result& face) {
  std::string label = face.name.empty() ? face.file : face.name;
  if (face.face_count > 1) label += " (face " + std::to_string(face.index) + ")";
  return label;
}

char base36_digit(unsigned value) {
  return static_cast<char>(value < 10 ? '0' + value : 'a' + (value - 10));
}

std::string base36(std::uint32_t value) {
  std::string digits;
  do {
    digits.insert(digits.begin(), base36_digit(value % 36));
    value /= 36;
  } while (value != 0);
  return digits;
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

void add_face_heads(std::string& out, const std::vector<html_face>& faces) {
  out += "<thead>\n<tr><th scope=\"col\" class=\"corner\">Set or block</th>";
  for (std::size_t f = 0; f < faces.size(); ++f) {
    const auto& face = faces[f].result;
    out += "<th scope=\"col\" id=\"face-" + std::to_string(f) + "\"><span class=\"face-name\">" +
           html_text(face.name.empty() ? "(no name)" : face.name) +
           "</span><span class=\"face-file\" title=\"" + html_text(face.file) + "\">" +
           html_text(path_text(path_from_text(face.file).filename())) + "</span>";
    if (face.face_count > 1) {
      out += "<span class=\"face-index\">face " + std::to_string(face.index) + " of " +
             std::to_string(face.face_count) + "</span>";
    }
    out += "</th>";
  }
  out += "</tr>\n</thead>\n";
}

// `entries` is the number of the row's entries that can count, which the
// percentages do not use; it is named where it differs from the size.
void add_row_head(std::string& out, const row& r, std::size_t entries) {
  out += "<th scope=\"row\"><span class=\"en\">" + html_text(r.name) + "</span>";
  if (r.zh_name != r.name) {
    out += "<span class=\"zh\" lang=\"zh-Hans\">" + html_text(r.zh_name) + "</span>";
  }
  out += "<span class=\"key\">" + html_text(r.key);
  if (entries != r.size) out += " · " + std::to_string(entries) + " entries";
  out += "</span></th>";
}

// Bar and percentage are of the row's `entries` that can count and that the
// face maps, as in the text output: they read complete only when nothing is
// missing, whatever the count beside the size.
void add_cell(std::string& out, std::size_t f, std::size_t r, std::size_t count, std::size_t size,
              std::size_t entries, std::size_t missing, bool best) {
  const auto percent = percent_text(entries - std::min(missing, entries), entries);
  const bool complete = missing == 0;
  out += "<td id=\"c-" + std::to_string(f) + "-" + std::to_string(r) + "\" class=\"cell";
  if (complete) out += " complete";
  if (best) out += " best";
  out += "\" tabindex=\"0\" title=\"";
  out += complete ? "Nothing missing" : std::to_string(missing) + " missing: click to list them";
  out +=
      "\"><span class=\"count\">" + std::to_string(count) + "/" + std::to_string(size) + "</span>";
  if (complete) out += "<span class=\"mark done\" title=\"complete\">✓</span>";
  if (best) out += "<span class=\"mark best\" title=\"most in this row\">★</span>";
  out += "<span class=\"meter\"><progress max=\"100\" value=\"" +
         percent.substr(0, percent.size() - 1) + "\">" + percent +
         "</progress><span class=\"percent\">" + percent + "</span></span></td>";
}

void add_matrix(std::string& out, const std::vector<row>& rows,
                const std::vector<html_face>& faces) {
  std::vector<std::vector<std::size_t>> counts;
  for (const auto& face : faces)
    counts.push_back(
        row_counts(face.result.counts.cjk_char_count, face.result.counts.unicode_char_count));
  // The lists are the same for every face of a run; with no face, no row
  // has entries to name.
  std::vector<std::size_t> entries;
  for (const auto& r : rows) entries.push_back(r.size);
  if (!faces.empty())
    entries = row_counts(faces.front().result.entries.sets, faces.front().result.entries.blocks);
  out += "<div class=\"matrix-scroll\">\n<table id=\"matrix\">\n";
  add_face_heads(out, faces);
  out += "<tbody>\n";
  const auto columns = std::to_string(faces.size() + 1);
  for (std::size_t r = 0; r < rows.size(); ++r) {
    if (r == 0 || r == set_rows.size()) {
      out += "<tr class=\"group\"><th colspan=\"" + columns + "\">" +
             (r == 0 ? "Character sets <span lang=\"zh-Hans\">字符集</span>"
                     : "Unicode blocks <span lang=\"zh-Hans\">统一码区块</span>") +
             "</th></tr>\n";
    }
    std::size_t most = 0;
    bool all_equal = true;
    for (std::size_t f = 0; f < faces.size(); ++f) {
      most = std::max(most, counts[f][r]);
      all_equal = all_equal && counts[f][r] == counts[0][r];
    }
    out += "<tr data-key=\"" + html_text(rows[r].key) + "\">";
    add_row_head(out, rows[r], entries[r]);
    for (std::size_t f = 0; f < faces.size(); ++f) {
      const bool best = !all_equal && most > 0 && counts[f][r] == most;
      add_cell(out, f, r, counts[f][r], rows[r].size, entries[r], faces[f].missing_count.at(r),
               best);
    }
    out += "</tr>\n";
  }
  out += "</tbody>\n</table>\n</div>\n";
}

// The data the script reads: names for the dialog and each cell's missing
// characters, in a block the browser never runs.
void add_data(std::string& out, const std::vector<row>& rows, const std::vector<html_face>& faces) {
  out += "<script type=\"application/json\" id=\"korvasto-data\">{\"rows\": [";
  for (std::size_t r = 0; r < rows.size(); ++r) {
    out += (r ? ", " : "") + std::string("{\"key\": ") + script_string(rows[r].key) +
           ", \"name\": " + script_string(rows[r].name) + "}";
  }
  out += "],\n\"faces\": [";
  for (std::size_t f = 0; f < faces.size(); ++f) {
    out += (f ? ",\n" : "") + std::string("{\"label\": ") +
           script_string(face_label(faces[f].result)) + ", \"missing\": [";
    for (std::size_t r = 0; r < faces[f].missing.size(); ++r) {
      out += (r ? ", \"" : "\"") + faces[f].missing[r] + "\"";
    }
    out += "]}";
  }
  out += "]}</script>\n";
}

void add_dialog(std::string& out) {
  out +=
      "<dialog id=\"missing\" aria-labelledby=\"missing-title\">\n"
      "<div class=\"dialog-head\"><h2 id=\"missing-title\">Missing characters</h2>"
      "<p id=\"missing-summary\"></p>"
      "<button type=\"button\" id=\"missing-copy\">Copy characters</button>"
      "<button type=\"button\" id=\"missing-copy-codes\">Copy code points</button>"
      "<button type=\"button\" id=\"missing-close\">Close</button>"
      "<span id=\"missing-status\" role=\"status\"></span></div>\n"
      "<div class=\"chars\" id=\"missing-chars\"></div>\n"
      "<button type=\"button\" class=\"more\" id=\"missing-more\" hidden>Show more</button>\n"
      "</dialog>\n";
}

std::string reason_of(int error) {
  return error != 0 ? std::generic_category().message(error) : "could not be written";
}

// Writes `text` to `file` as it is; throws output_failure.
void write_whole(const fs::path& file, const fs::path& named, const std::string& text) {
  errno = 0;
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  if (!out) throw output_failure(path_text(named) + ": " + reason_of(errno));
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  out.close();
  if (out.fail()) throw output_failure(path_text(named) + ": " + reason_of(errno));
}

fs::path temporary_beside(const fs::path& file) {
  std::random_device random;
  for (int attempt = 0; attempt < 100; ++attempt) {
    const auto name = "." + path_text(file.filename()) + "." + base36(random()) + ".tmp";
    auto candidate = file.parent_path() / path_from_text(name);
    std::error_code error;
    if (!fs::exists(fs::symlink_status(candidate, error))) return candidate;
  }
  throw output_failure(path_text(file) + ": no free name for a temporary file beside it");
}

}  // namespace

html_face html_face_of(face_result result, const code_source& face, const character_lists& lists) {
  // Read once, since each row looks at every code again.
  std::vector<char_code> codes;
  face([&](char_code code) { codes.push_back(code); });
  const code_source read_codes = [&](const code_sink& sink) {
    for (const auto code : codes) sink(code);
  };
  html_face out{std::move(result), {}, {}};
  for (const auto& r : report_rows()) {
    const auto missing = missing_char(read_codes, r.key, lists);
    out.missing_count.push_back(missing.size());
    out.missing.push_back(missing_runs(missing));
  }
  return out;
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

std::string missing_runs(const std::vector<char_code>& codes) {
  std::string out;
  std::uint32_t next = 0;
  for (std::size_t i = 0; i < codes.size();) {
    std::size_t last = i;
    while (last + 1 < codes.size() && codes[last + 1] == codes[last] + 1) ++last;
    if (!out.empty()) out += ',';
    out += base36(codes[i] - next);
    if (last > i) out += "." + base36(static_cast<std::uint32_t>(last - i));
    next = codes[last] + 1;
    i = last + 1;
  }
  return out;
}

std::string html_report(const std::vector<html_face>& faces) {
  const auto rows = report_rows();
  std::string out;
  add_head(out);
  out += "<body>\n<header>\n<h1>Korvasto coverage report</h1>\n<p>" + std::to_string(faces.size()) +
         (faces.size() == 1 ? " face" : " faces") +
         ", counted against the Chinese character sets and the Unicode CJK blocks. "
         "Each cell shows the face's count of the row's size, the percentage (rounded "
         "down) and a bar.</p>\n"
         "<p class=\"legend\"><span>✓ nothing missing</span><span>★ most in the row</span>"
         "<span>Click a cell, or focus it and press Enter, to see what the face "
         "lacks.</span></p>\n<p>Bars and percentages are of the row's entries that can count "
         "and that the face maps, so only a row with nothing missing reads 100%; where the "
         "entries of a row that can count are another number than its size, the row names "
         "it.</p>\n</header>\n"
         "<main>\n";
  add_matrix(out, rows, faces);
  out += "</main>\n";
  add_dialog(out);
  add_data(out, rows, faces);
  out += "<script>";
  out += page_script;
  out += "</script>\n</body>\n</html>\n";
  return out;
}

void write_html_report(const fs::path& file, const std::vector<html_face>& faces) {
  const auto page = html_report(faces);
  std::error_code error;
  auto target = file;
  // A link keeps naming the report: the file it points at is replaced.
  if (fs::is_symlink(fs::symlink_status(file, error))) {
    const auto link = fs::read_symlink(file, error);
    if (!error) {
      target = fs::weakly_canonical(link.is_absolute() ? link : file.parent_path() / link, error);
    }
  }
  if (error) target = file;
  const auto status = fs::status(target, error);
  if (fs::exists(status) && !fs::is_regular_file(status)) {
    // A pipe or a device cannot be renamed over; it is written as it is.
    write_whole(target, file, page);
    return;
  }
  const auto temporary = temporary_beside(target);
  try {
    write_whole(temporary, file, page);
    fs::rename(temporary, target, error);
    if (error) throw output_failure(path_text(file) + ": " + error.message());
  } catch (...) {
    fs::remove(temporary, error);
    throw;
  }
}

}  // namespace korvasto::cli
