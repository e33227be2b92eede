#include "cli/other_fonts.h"

#include <algorithm>
#include <system_error>

#include "cli/font_sources.h"
#include "core/file_error.h"

namespace korvasto::cli {
namespace fs = std::filesystem;
namespace {

constexpr const char* readable =
    "korvasto reads TrueType and OpenType fonts (.ttf, .otf, .ttc, "
    ".otc, .woff, .woff2)";

std::string lower_name(const fs::path& file) { return ascii_lowered(path_text(file.filename())); }

std::optional<std::string> kind_of(const fs::path& file) {
  const auto name = lower_name(file);
  if (name.ends_with(".pfb") || name.ends_with(".pfa")) return "a Type 1 font";
  if (name.ends_with(".pcf") || name.ends_with(".pcf.gz")) return "a bitmap font (PCF)";
  if (name.ends_with(".bdf")) return "a bitmap font (BDF)";
  return std::nullopt;
}

}  // namespace

std::optional<std::string> other_font_reason(const fs::path& file) {
  const auto kind = kind_of(file);
  if (!kind) return std::nullopt;
  return "is " + *kind + ", and " + readable;
}

bool holds_other_fonts(const fs::path& dir) {
  std::error_code error;
  fs::recursive_directory_iterator it(dir, fs::directory_options::skip_permission_denied, error);
  for (; !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
    if (kind_of(it->path())) return true;
  }
  return false;
}

std::string only_other_fonts_reason() {
  return std::string("is a folder holding only Type 1 or bitmap fonts, and ") + readable;
}

}  // namespace korvasto::cli
