// The page's core: counts a font file the page's worker has written into the
// in-memory file system, with the calls korvasto-cli makes, and answers with
// korvasto-cli's own JSON for each face and its own message for each error.
// The counted faces are kept for the report, which is the --html report.
#include <emscripten/emscripten.h>

#include <algorithm>
#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "cli/own_text.h"
#include "core/count_char.h"
#include "core/counted_face.h"
#include "core/face_regional.h"
#include "core/file_error.h"
#include "core/get_char.h"
#include "core/missing_char.h"
#include "core/own_chars.h"
#include "core/row_codes.h"
#include "core/sfnt/face_font.h"
#include "core/sfnt/gsub.h"
#include "core/sfnt/sfnt_file.h"
#include "forms/html_report.h"
#include "forms/json_text.h"
#include "forms/report.h"

namespace {

using namespace korvasto;

// Where the build puts the lists in the module's file system.
constexpr const char* list_folder = "/lists";

struct loaded_lists {
  character_lists lists;
  catalogue_entries entries;
};

// Read once, as the worker starts (korvasto_load_lists): every count of a
// page uses the same lists.
const loaded_lists& lists() {
  static const loaded_lists loaded = [] {
    auto lists = load_character_lists(list_folder);
    auto entries = countable_entries(lists);
    return loaded_lists{std::move(lists), entries};
  }();
  return loaded;
}

std::vector<forms::html_face> counted;
std::string answer;
// A face cut out of its collection (korvasto_face_font).
std::vector<std::uint8_t> cut_face;
// The user's own text, as korvasto-cli's --chars FILE reads it: the row
// every face counts after the catalogue's.
std::optional<own_chars> own;

// Gives `face` its count of the own text, or none without one, from the
// codes the report keeps of it: a new text counts every face again without
// reading a font.
void count_own(forms::html_face& face) {
  auto& result = face.result;
  if (result.chars) face.counts.pop_back();
  result.chars.reset();
  result.chars_empty = 0;
  if (!own) return;
  result.chars = own_row_of(*own, result.codes);
  result.chars_empty =
      row_codes(own_chars_key, lists().lists, &*own).among(result.empty.codes).size();
  face.counts.push_back(result.chars->count);
}

std::string face_entry(const forms::html_face& face) {
  auto json = forms::json_report(face.result);
  json.pop_back();  // The line's end.
  return "{\"face\": " + json + "}";
}

std::string error_entry(const std::exception& e) {
  return "{\"error\": " + forms::json_string(e.what()) + "}";
}

// Counts face `index` of the file at `path` into `counted`; its entry of the
// answer.
std::string add_face(const std::string& path, long index, const font_char_list& face) {
  const auto& [lists_, entries] = lists();
  // As korvasto-cli counts it; the report takes the face's codes from the
  // count's reading of them.
  auto result = count_face(face, path, index, {lists_, entries, nullptr, true, true});
  counted.push_back(forms::html_face_of(std::move(result)));
  count_own(counted.back());
  return face_entry(counted.back());
}

// Every face of the file, as korvasto-cli --keep-going goes through them: a
// member of a collection that fails is an error of its own, and the others
// are still counted; a file that cannot be read is one error.
std::string count_file(const std::string& path) {
  std::vector<std::string> entries;
  try {
    font_file file(path);
    long faces = 1;
    try {
      const auto face = file.face(0);
      faces = face.face_count();
      entries.push_back(add_face(path, 0, face));
    } catch (const file_error& e) {
      try {
        faces = file.face_count();
      } catch (const file_error&) {
      }
      if (faces <= 1) throw;
      entries.push_back(error_entry(e));
    }
    for (long i = 1; i < faces; ++i) {
      try {
        entries.push_back(add_face(path, i, file.face(i)));
      } catch (const file_error& e) {
        entries.push_back(error_entry(e));
      }
    }
  } catch (const std::exception& e) {
    // A file that cannot be read, or memory running out (std::bad_alloc, as
    // korvasto-cli would say it): the page goes on with the next file.
    entries.push_back(error_entry(e));
  }
  std::string out = "[";
  for (std::size_t i = 0; i < entries.size(); ++i) out += (i ? ", " : "") + entries[i];
  return out + "]";
}

// The languages whose glyphs the page draws side by side, as the browser's
// lang attribute names them.
constexpr const char* drawn_languages[] = {"zh-Hans", "zh-Hant", "zh-HK", "ja", "ko"};

// {"zh-Hans": [code, ...], ...: the characters of face `index` of the file
// at `path` whose glyph 'locl' changes under each language, as korvasto-cli
// --regional lists them, "notes": [what was not followed or read]}.
std::string regional_entry(const std::string& path, long index) {
  std::string out = "{";
  std::vector<std::string> notes;
  try {
    font_file file(path);
    const auto face = file.face(index);
    for (const auto* language : drawn_languages) {
      out += forms::json_string(language) + ": [";
      try {
        const auto changed = regional_glyphs(face, language_tag(language), notes);
        for (std::size_t i = 0; i < changed.size(); ++i) {
          out += (i ? "," : "") + std::to_string(changed[i].code);
        }
      } catch (const file_error& e) {
        // No 'GSUB', or none sound: no glyph differs, and the note says why.
        notes.push_back(e.what());
      }
      out += "], ";
    }
  } catch (const std::exception& e) {
    notes.push_back(e.what());
  }
  out += "\"notes\": [";
  // One language's note is every language's: say it once.
  std::vector<std::string> said;
  for (const auto& note : notes) {
    if (std::find(said.begin(), said.end(), note) != said.end()) continue;
    out += (said.empty() ? "" : ", ") + forms::json_string(note);
    said.push_back(note);
  }
  return out + "]}";
}

}  // namespace

extern "C" {

// `path` is UTF-8, as korvasto-cli would be given it; the answer is a JSON
// array of {"face": <korvasto-cli --json object>} and {"error": "<message>"}
// in the order of the faces. Valid until the next call.
EMSCRIPTEN_KEEPALIVE const char* korvasto_count_file(const char* path) {
  answer = count_file(path);
  return answer.c_str();
}

// The --html report of every face counted so far. Valid until the next call.
EMSCRIPTEN_KEEPALIVE const char* korvasto_report_page() {
  answer = forms::html_report(forms::html_rows(lists().lists, own ? &*own : nullptr), counted);
  return answer.c_str();
}

// Reads the lists; the message when they cannot be read, else "".
EMSCRIPTEN_KEEPALIVE const char* korvasto_load_lists() {
  try {
    lists();
    answer.clear();
  } catch (const std::exception& e) {
    answer = e.what();
  }
  return answer.c_str();
}

// Makes the UTF-8 text at `path` the own row ("" for none), and counts every
// face so far again: {"faces": [<korvasto-cli --json object>, ...]} in the
// order they were counted, or {"error": "<message>"} with the row as it was.
// Valid until the next call.
EMSCRIPTEN_KEEPALIVE const char* korvasto_set_chars(const char* path) {
  std::optional<own_chars> text;
  try {
    if (*path) text = read_own_chars(path);
  } catch (const std::exception& e) {
    answer = error_entry(e);
    return answer.c_str();
  }
  own = std::move(text);
  answer = "{\"faces\": [";
  for (std::size_t i = 0; i < counted.size(); ++i) {
    count_own(counted[i]);
    answer += (i ? ", " : "") + face_entry(counted[i]);
  }
  answer += "]}";
  return answer.c_str();
}

// The counts of every face so far as korvasto-cli prints them with --csv
// (`form` "csv": the header, then a line a face) or --json (a line a face),
// given the same files by their names. Valid until the next call.
EMSCRIPTEN_KEEPALIVE const char* korvasto_counts(const char* form) {
  const bool csv = std::string(form) == "csv";
  answer = csv ? forms::csv_header(own.has_value()) : std::string();
  for (const auto& face : counted) {
    answer += csv ? forms::csv_row(face.result) : forms::json_report(face.result);
  }
  return answer.c_str();
}

EMSCRIPTEN_KEEPALIVE void korvasto_forget_faces() { counted.clear(); }

// The regional forms of face `index` of the file at `path` (regional_entry).
// Valid until the next call.
EMSCRIPTEN_KEEPALIVE const char* korvasto_regional(const char* path, long index) {
  answer = regional_entry(path, index);
  return answer.c_str();
}

// Face `index` of the file at `path` as a font of its own, for the browser
// to draw (it draws only a collection's first face): its first byte, the
// size from korvasto_face_font_size; null when it cannot be made, and
// korvasto_message says why. Valid until the next call.
EMSCRIPTEN_KEEPALIVE const std::uint8_t* korvasto_face_font(const char* path, long index) {
  cut_face.clear();
  cut_face.shrink_to_fit();
  try {
    cut_face = face_font(sfnt_file(path), index);
    return cut_face.data();
  } catch (const std::exception& e) {
    answer = e.what();
    return nullptr;
  }
}

EMSCRIPTEN_KEEPALIVE std::size_t korvasto_face_font_size() { return cut_face.size(); }

EMSCRIPTEN_KEEPALIVE const char* korvasto_message() { return answer.c_str(); }
}
