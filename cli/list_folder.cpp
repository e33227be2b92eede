#include "cli/list_folder.h"

#include <system_error>

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#endif

#include "core/file_error.h"
#include "core/global_var.h"
#include "forms/terminal_text.h"

// The install's lists folder relative to the program's folder; the build
// derives it from the install directories.
#ifndef KORVASTO_LISTS_FROM_PROGRAM
#ifdef _WIN32
#define KORVASTO_LISTS_FROM_PROGRAM ""
#else
#define KORVASTO_LISTS_FROM_PROGRAM "../share/korvasto/lists"
#endif
#endif

namespace korvasto::cli {
namespace {

namespace fs = std::filesystem;

// The file whose presence says that a folder holds the lists.
std::string first_list() { return list_file_name(list_keys.front()); }

bool holds_lists(const fs::path& dir) {
  // A broken link or an unreadable file still counts as there, so that the
  // run names what is wrong with it instead of reading other lists.
  std::error_code ec;
  return fs::exists(fs::symlink_status(dir / first_list(), ec));
}

fs::path program_path() {
#ifdef _WIN32
  std::wstring buffer(MAX_PATH, L'\0');
  for (;;) {
    const auto size = static_cast<DWORD>(buffer.size());
    const DWORD got = GetModuleFileNameW(nullptr, buffer.data(), size);
    if (got == 0) return {};
    if (got < size) {
      buffer.resize(got);
      return fs::path(buffer);
    }
    // The path was cut to the buffer; Windows paths end at 32,767 characters.
    if (size > 32767) return {};
    buffer.resize(buffer.size() * 2);
  }
#elif defined(__linux__)
  std::error_code ec;
  auto path = fs::read_symlink("/proc/self/exe", ec);
  return ec ? fs::path() : path;
#else
  return {};
#endif
}

std::string working_directory_text() {
  std::error_code ec;
  const auto dir = fs::current_path(ec);
  return ec ? "the working directory" : "the working directory " + path_text(dir);
}

std::string not_found_text(const list_folder& folder) {
  return "not in " + working_directory_text() +
         (folder.installed.empty() ? ", and this program's own folder is unknown"
                                   : " nor in " + path_text(folder.installed)) +
         "; name the lists' folder with --lists DIR";
}

}  // namespace

fs::path installed_list_folder() {
  const auto program = program_path();
  if (program.empty()) return {};
  const fs::path relative = KORVASTO_LISTS_FROM_PROGRAM;
  const auto dir = program.parent_path();
  return relative.empty() ? dir : (dir / relative).lexically_normal();
}

list_folder find_list_folder(const fs::path& given, const fs::path& installed) {
  if (!given.empty()) return {list_origin::given, given, installed};
  if (holds_lists({})) return {list_origin::working_directory, {}, installed};
  if (!installed.empty() && holds_lists(installed)) {
    return {list_origin::installed, installed, installed};
  }
  return {list_origin::not_found, {}, installed};
}

std::string list_folder_line(const list_folder& folder) {
  std::string where;
  switch (folder.origin) {
    case list_origin::given:
      where = "this run reads them from " + path_text(folder.dir) + " (given with --lists)";
      break;
    case list_origin::working_directory:
      where = "this run reads them from " + working_directory_text();
      break;
    case list_origin::installed:
      where = "this run reads them from this install's folder, " + path_text(folder.dir);
      break;
    case list_origin::not_found:
      where = "this run finds none: " + first_list() + " is " + not_found_text(folder);
      break;
  }
  return "Lists:\n  " + forms::terminal_text(where) + "\n";
}

character_lists load_lists(const list_folder& folder) {
  if (folder.origin == list_origin::not_found) {
    throw file_error(first_list(), not_found_text(folder));
  }
  try {
    return load_character_lists(folder.dir);
  } catch (const file_error& e) {
    if (folder.origin == list_origin::given) throw;
    const std::string where = folder.origin == list_origin::working_directory
                                  ? "looked in " + working_directory_text() + "; "
                                  : "";
    throw file_error(path_from_text(e.file()),
                     e.reason() + " (" + where + "--lists DIR names another folder)");
  }
}

}  // namespace korvasto::cli
