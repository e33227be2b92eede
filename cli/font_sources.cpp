#include "cli/font_sources.h"

#include <algorithm>
#include <array>
#include <set>
#include <stdexcept>
#include <system_error>

#include "cli/installed_fonts.h"
#include "core/file_error.h"

namespace korvasto::cli {
namespace fs = std::filesystem;
namespace {

char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string reason_of(const std::error_code& error) {
  return "cannot be searched: " + error.message();
}

// The folder's entries sorted by name, or the reason they cannot be read.
std::optional<std::string> sorted_entries(const fs::path& dir, std::vector<fs::path>& entries) {
  std::error_code error;
  fs::directory_iterator it(dir, error);
  for (; !error && it != fs::directory_iterator(); it.increment(error)) {
    entries.push_back(it->path());
  }
  if (error) return reason_of(error);
  std::sort(entries.begin(), entries.end());
  return std::nullopt;
}

// A folder reached through a link is searched unless the same folder was
// searched before: its canonical path is the test, so that a loop of links
// ends at its second turn.
void search(const fs::path& dir, std::set<fs::path>& searched, std::vector<font_source>& out) {
  std::error_code error;
  const auto real = fs::canonical(dir, error);
  if (error) {
    out.push_back({dir, std::nullopt, reason_of(error)});
    return;
  }
  if (!searched.insert(real).second) return;
  std::vector<fs::path> entries;
  if (auto reason = sorted_entries(dir, entries)) {
    out.push_back({dir, std::nullopt, std::move(reason)});
    return;
  }
  for (const auto& entry : entries) {
    // The status of what a link points at; a dangling link is no folder.
    if (fs::is_directory(entry, error)) {
      search(entry, searched, out);
    } else if (has_font_ending(entry)) {
      out.push_back({entry, std::nullopt, std::nullopt});
    }
  }
}

std::runtime_error no_family(const std::string& family) {
  return std::runtime_error("no installed font has the family name " + family +
                            "; korvasto-cli --installed counts every installed font, and "
                            "names each");
}

}  // namespace

bool has_font_ending(const fs::path& name) {
  static constexpr std::array<std::string_view, 6> endings = {".ttf", ".otf",  ".ttc",
                                                              ".otc", ".woff", ".woff2"};
  std::string ending = path_text(name.extension());
  std::transform(ending.begin(), ending.end(), ending.begin(), ascii_lower);
  return std::find(endings.begin(), endings.end(), ending) != endings.end();
}

std::vector<font_source> font_files_in(const fs::path& dir) {
  std::vector<font_source> found;
  std::set<fs::path> searched;
  search(dir, searched, found);
  return found;
}

std::vector<font_source> fonts_in_folder(const fs::path& dir) {
  auto found = font_files_in(dir);
  if (found.empty()) {
    found.push_back({dir, std::nullopt,
                     "is a folder holding no font file (.ttf, .otf, .ttc, .otc, .woff, .woff2)"});
  }
  return found;
}

bool same_family(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](char x, char y) { return ascii_lower(x) == ascii_lower(y); });
}

std::vector<font_source> faces_of_family(const std::vector<installed_face>& faces,
                                         const std::string& family) {
  std::vector<font_source> found;
  for (const auto& face : faces) {
    if (std::any_of(face.families.begin(), face.families.end(),
                    [&](const std::string& name) { return same_family(name, family); })) {
      found.push_back({face.path, face.face, std::nullopt});
    }
  }
  if (found.empty()) throw no_family(family);
  return found;
}

std::vector<font_source> font_sources(const options& opts) {
  std::vector<font_source> sources;
  for (const auto& path : opts.fonts) {
    std::error_code error;
    if (fs::is_directory(path, error)) {
      auto found = fonts_in_folder(path);
      sources.insert(sources.end(), found.begin(), found.end());
    } else {
      sources.push_back({path, std::nullopt, std::nullopt});
    }
  }
  if (!opts.families.empty()) {
    const auto faces = installed_faces();
    for (const auto& family : opts.families) {
      auto found = faces_of_family(faces, family);
      sources.insert(sources.end(), found.begin(), found.end());
    }
  }
  if (opts.installed) {
    auto found = installed_fonts();
    sources.insert(sources.end(), found.begin(), found.end());
  }
  return sources;
}

}  // namespace korvasto::cli
