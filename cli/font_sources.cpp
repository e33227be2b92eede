#include "cli/font_sources.h"

#include <algorithm>
#include <array>
#include <stdexcept>

#include "cli/installed_fonts.h"
#include "cli/other_fonts.h"
#include "core/file_error.h"

namespace korvasto::cli {
namespace fs = std::filesystem;
namespace {

char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::runtime_error no_family(const std::string& family) {
  return std::runtime_error("no installed font has the family name " + family +
                            "; korvasto-cli --installed counts every installed font, and "
                            "names each");
}

}  // namespace

std::string ascii_lowered(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), ascii_lower);
  return text;
}

bool has_font_ending(const fs::path& name) {
  static constexpr std::array<std::string_view, 6> endings = {".ttf", ".otf",  ".ttc",
                                                              ".otc", ".woff", ".woff2"};
  const auto ending = ascii_lowered(path_text(name.extension()));
  return std::find(endings.begin(), endings.end(), ending) != endings.end();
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
    if (is_folder(path)) {
      auto found = fonts_in_folder(path);
      sources.insert(sources.end(), found.begin(), found.end());
    } else {
      sources.push_back({path, std::nullopt, other_font_reason(path)});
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
