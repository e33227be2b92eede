// The installed fonts of Windows: the files in the system's font folder and
// in the user's own, where Windows puts fonts installed without
// administrator rights.
#include <windows.h>
// After windows.h, which it needs.
#include <knownfolders.h>
#include <shlobj.h>

#include <algorithm>
#include <memory>
#include <stdexcept>

#include "cli/installed_fonts.h"
#include "core/file_error.h"
#include "core/get_char.h"

namespace korvasto::cli {
namespace fs = std::filesystem;
namespace {

struct task_memory_freer {
  void operator()(wchar_t* text) const { CoTaskMemFree(text); }
};

// A known folder's path; empty when Windows has none for this user.
fs::path known_folder(const KNOWNFOLDERID& id) {
  wchar_t* raw = nullptr;
  const HRESULT result = SHGetKnownFolderPath(id, KF_FLAG_DEFAULT, nullptr, &raw);
  const std::unique_ptr<wchar_t, task_memory_freer> text(raw);
  if (FAILED(result) || !text) return {};
  return fs::path(text.get());
}

std::vector<fs::path> font_folders() {
  std::vector<fs::path> folders;
  if (auto system = known_folder(FOLDERID_Fonts); !system.empty()) folders.push_back(system);
  if (auto local = known_folder(FOLDERID_LocalAppData); !local.empty()) {
    folders.push_back(local / L"Microsoft" / L"Windows" / L"Fonts");
  }
  return folders;
}

// The font files of the folders that exist, and those of their folders that
// cannot be read.
std::vector<font_source> font_files() {
  std::vector<font_source> files;
  for (const auto& folder : font_folders()) {
    std::error_code error;
    if (!fs::is_directory(folder, error)) continue;
    auto found = font_files_in(folder);
    files.insert(files.end(), found.begin(), found.end());
  }
  return files;
}

}  // namespace

std::vector<font_source> installed_fonts() {
  auto files = font_files();
  if (files.empty()) throw std::runtime_error("the font folders of Windows hold no font file");
  return files;
}

std::vector<installed_face> installed_faces() {
  std::vector<installed_face> faces;
  for (const auto& file : font_files()) {
    if (file.unreadable) continue;
    try {
      const long count = font_face_count(file.path);
      for (long i = 0; i < count; ++i) {
        try {
          const auto face = font_import_face(file.path, i);
          installed_face found{file.path, i, face.family_names(), {}};
          // The style is what the face's name adds to a family name.
          const auto name = face.face_name();
          for (const auto& family : found.families) {
            if (name.size() > family.size() + 1 && name.starts_with(family + " ")) {
              found.styles.push_back(name.substr(family.size() + 1));
            }
          }
          faces.push_back(std::move(found));
        } catch (const file_error&) {
          // Not counted, so not offered either.
        }
      }
    } catch (const file_error&) {
    }
  }
  return faces;
}

}  // namespace korvasto::cli
