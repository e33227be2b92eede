#include "cli/font_sources.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <tuple>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#endif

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

#ifdef _WIN32
// The volume and file index that tell one file from another, as device and
// inode do elsewhere; nothing where the name cannot be opened to look.
std::optional<std::tuple<DWORD, DWORD, DWORD>> file_identity(const fs::path& path) {
  // No right to read is asked for, only to look: a file locked by another
  // program, or one only listable, is still told apart.
  const HANDLE handle = CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return std::nullopt;
  const std::unique_ptr<void, decltype(&CloseHandle)> closed(handle, &CloseHandle);
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(handle, &info)) return std::nullopt;
  return std::tuple(info.dwVolumeSerialNumber, info.nFileIndexHigh, info.nFileIndexLow);
}
#else
std::optional<std::tuple<dev_t, ino_t>> file_identity(const fs::path& path) {
  struct stat file {};
  if (::stat(path.c_str(), &file) != 0) return std::nullopt;
  return std::tuple(file.st_dev, file.st_ino);
}
#endif

// The sources without a second one of a file and face: a file that two
// names reach (a link beside its target, a folder and the installed fonts,
// "a.ttf" and "./a.ttf") is counted once, under the first name met.
std::vector<font_source> once_each(std::vector<font_source> sources) {
  using identity = decltype(file_identity(fs::path()))::value_type;
  std::set<std::pair<identity, long>> seen;
  std::erase_if(sources, [&](const font_source& source) {
    // A name that cannot be looked at is counted, and says why.
    if (source.unreadable) return false;
    const auto file = file_identity(source.path);
    return file && !seen.emplace(*file, source.face.value_or(-1)).second;
  });
  return sources;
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
  const auto named = [](const std::vector<std::string>& names, std::string_view name) {
    return std::any_of(names.begin(), names.end(),
                       [&](const std::string& each) { return same_family(each, name); });
  };
  std::vector<font_source> found;
  for (const auto& face : faces) {
    if (named(face.families, family)) found.push_back({face.path, face.face, std::nullopt});
  }
  if (!found.empty()) return found;
  // "FAMILY:STYLE", where no family has the whole name.
  const auto colon = family.rfind(':');
  if (colon == std::string::npos || colon == 0) throw no_family(family);
  const auto name = family.substr(0, colon), style = family.substr(colon + 1);
  std::vector<std::string> styles;
  for (const auto& face : faces) {
    if (!named(face.families, name)) continue;
    if (named(face.styles, style)) found.push_back({face.path, face.face, std::nullopt});
    for (const auto& each : face.styles) {
      if (!named(styles, each)) styles.push_back(each);
    }
  }
  if (!found.empty()) return found;
  if (styles.empty() && std::none_of(faces.begin(), faces.end(), [&](const installed_face& face) {
        return named(face.families, name);
      })) {
    throw no_family(family);
  }
  std::string listed;
  for (const auto& each : styles) listed += (listed.empty() ? "" : ", ") + each;
  throw std::runtime_error("the family " + name + " has no style " + style +
                           (listed.empty() ? std::string() : "; its styles are " + listed));
}

std::optional<std::pair<fs::path, long>> face_of_file(const fs::path& path) {
  const auto text = path_text(path);
  const auto hash = text.rfind('#');
  if (hash == std::string::npos || hash == 0 || hash + 1 == text.size()) return std::nullopt;
  long face = -1;
  const auto* const end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data() + hash + 1, end, face);
  if (error != std::errc() || stop != end || face < 0) return std::nullopt;
  std::error_code ignored;
  // A file whose name ends so is that file.
  if (fs::exists(fs::symlink_status(path, ignored))) return std::nullopt;
  const auto file = path_from_text(text.substr(0, hash));
  if (!fs::exists(fs::status(file, ignored))) return std::nullopt;
  return std::pair(file, face);
}

std::vector<font_source> font_sources(const options& opts) {
  std::vector<font_source> sources;
  for (const auto& path : opts.fonts) {
    if (auto face = face_of_file(path)) {
      sources.push_back({face->first, face->second, other_font_reason(face->first)});
    } else if (is_folder(path)) {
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
  return once_each(std::move(sources));
}

}  // namespace korvasto::cli
