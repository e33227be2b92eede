#include "cli/badges.h"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <set>
#include <string>
#include <system_error>

#include "cli/output.h"
#include "cli/report_target.h"
#include "core/file_error.h"
#include "core/utf8.h"
#include "forms/json_text.h"

namespace korvasto::cli {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view badge_start = "{\"schemaVersion\": 1, \"label\": ";

// Names a folder may hold are at most 255 bytes long on the common file
// systems; room is left for "-<index>-<key>.json".
constexpr std::size_t longest_part = 180;

std::string lower_ascii(std::string text) {
  for (auto& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

bool safe_ascii(unsigned char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '.' ||
         c == '_' || c == '-' || c == '+' || c == '~' || c == ',' || c == '=' || c == '@' ||
         c == '(' || c == ')' || c == '[' || c == ']' || c == '!' || c == '\'';
}

void add_escaped(std::string& out, unsigned char c) {
  constexpr char hex[] = "0123456789ABCDEF";
  out += '%';
  out += hex[c >> 4];
  out += hex[c & 15];
}

// `text` with the characters unsafe in a file name as %XX; characters
// beyond ASCII stay, where they are UTF-8.
std::string escaped(std::string_view text) {
  std::string out;
  while (!text.empty()) {
    const auto c = static_cast<unsigned char>(text.front());
    if (c < 0x80) {
      if (safe_ascii(c)) {
        out += static_cast<char>(c);
      } else {
        add_escaped(out, c);
      }
      text.remove_prefix(1);
      continue;
    }
    const auto length = utf8_sequence_length(text);
    if (length > 0 && length <= text.size() && single_code_point(text.substr(0, length))) {
      out += text.substr(0, length);
      text.remove_prefix(length);
    } else {
      add_escaped(out, c);
      text.remove_prefix(1);
    }
  }
  return out;
}

// A part cut to `longest_part` bytes, where it is longer, at a character's
// start, then "~" and a hash of the whole part, so that parts alike in their
// first bytes stay apart.
std::string fitted(std::string part) {
  if (part.size() <= longest_part) return part;
  std::uint64_t hash = 14695981039346656037u;  // FNV-1a
  for (const char c : part) hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211u;
  auto cut = longest_part - 17;
  while (cut > 0 && ((static_cast<unsigned char>(part[cut]) & 0xC0) == 0x80 ||
                     (cut >= 1 && part[cut - 1] == '%') || (cut >= 2 && part[cut - 2] == '%'))) {
    --cut;
  }
  constexpr char hex[] = "0123456789abcdef";
  std::string tail = "~";
  for (int shift = 60; shift >= 0; shift -= 4) tail += hex[(hash >> shift) & 15];
  return part.substr(0, cut) + tail;
}

std::string file_name_of(const std::string& file) {
  const auto slash = file.find_last_of(
#ifdef _WIN32
      "/\\"
#else
      "/"
#endif
  );
  return slash == std::string::npos ? file : file.substr(slash + 1);
}

}  // namespace

std::string badge_json(const requirement_check& row) {
  const auto share = [&](std::size_t percent) {
    return row.covered * 100 >= percent * row.entries;
  };
  const char* color = share(100) ? "green" : share(90) ? "yellow" : share(50) ? "orange" : "red";
  return std::string(badge_start) + forms::json_string(row.key) + ", \"message\": \"" +
         std::to_string(row.covered) + "/" + std::to_string(row.entries) + "\", \"color\": \"" +
         color + "\"}\n";
}

bool is_badge(std::string_view text) { return text.starts_with(badge_start); }

std::vector<std::string> badge_name_parts(const std::vector<std::string>& files) {
  std::vector<std::string> names;
  std::multiset<std::string> seen;
  for (const auto& file : files) {
    names.push_back(file_name_of(file));
    seen.insert(lower_ascii(names.back()));
  }
  for (std::size_t i = 0; i < files.size(); ++i) {
    // The same path twice gives the same badges, written twice.
    const bool shared = seen.count(lower_ascii(names[i])) > 1;
    names[i] = fitted(escaped(shared ? files[i] : names[i]));
  }
  return names;
}

std::string stack_badge_name_part(const std::vector<std::string>& files) {
  std::string part;
  for (const auto& name : badge_name_parts(files)) part += (part.empty() ? "" : "+") + name;
  return fitted(part);
}

badge_folder::badge_folder(std::filesystem::path dir, std::vector<std::string> parts)
    : dir_(std::move(dir)), parts_(std::move(parts)) {
  std::error_code error;
  fs::create_directories(dir_, error);
  if (error || !fs::is_directory(dir_, error)) {
    throw output_failure(path_text(dir_) + ": cannot be made a folder for the badges: " +
                         (error ? error.message() : "it is a file"));
  }
}

void badge_folder::write(const counted_face& face, std::size_t file) const {
  for (const auto& row : face.requirements) {
    const auto path = dir_ / path_from_text(parts_[file] + "-" + std::to_string(face.index) + "-" +
                                            row.key + ".json");
    std::error_code error;
    const auto status = fs::status(path, error);
    if (fs::is_directory(status)) {
      throw output_failure(path_text(path) + ": is a folder, not a badge; it is left as it is");
    }
    if (fs::is_regular_file(status)) {
      // Only a badge is replaced: the start of the file says whether it is one.
      std::ifstream in(path, std::ios::binary);
      std::string start(badge_start.size(), '\0');
      in.read(start.data(), static_cast<std::streamsize>(start.size()));
      start.resize(static_cast<std::size_t>(std::max<std::streamsize>(in.gcount(), 0)));
      if (!is_badge(start)) {
        throw output_failure(path_text(path) +
                             ": is a file that is no badge; it is left as it is (move it, or give "
                             "--badge another folder)");
      }
    }
    replace_report(path, badge_json(row));
  }
}

}  // namespace korvasto::cli
