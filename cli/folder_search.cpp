// The search of folders for font files (font_sources.h). On Linux it goes
// from open folder to open folder, so that no path it looks up is longer than
// one name: a tree deeper than the system's limit on paths is searched whole,
// and each level costs the same, however deep it lies.
#include <algorithm>
#include <set>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "cli/font_sources.h"
#include "cli/other_fonts.h"

#ifndef _WIN32
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

#include "core/open_path.h"
#endif

namespace korvasto::cli {
namespace fs = std::filesystem;
namespace {

std::string reason_of(const std::error_code& error) {
  return "cannot be searched: " + error.message();
}

#ifdef _WIN32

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
    // The status of what a link points at.
    const bool folder = fs::is_directory(entry, error);
    if (folder) {
      search(entry, searched, out);
    } else if (has_font_ending(entry)) {
      // Whatever is wrong with it, reading it says.
      out.push_back({entry, std::nullopt, std::nullopt});
    } else if (error && error != std::errc::no_such_file_or_directory) {
      // A dangling link names nothing; anything else may be a folder.
      out.push_back({entry, std::nullopt, reason_of(error)});
    }
  }
}

#else

std::string reason_of(int error) {
  return reason_of(std::error_code(error, std::generic_category()));
}

struct folder_closer {
  void operator()(DIR* dir) const { ::closedir(dir); }
};
using open_folder = std::unique_ptr<DIR, folder_closer>;

// One entry of a folder, looked at when the folder is read.
struct entry {
  enum class kind { font, folder, unreadable };
  std::string name;
  kind what;
  std::string reason;  // Of an unreadable one.
};

// A folder being searched. It stays open only while a sub-folder is left to
// open from it: a chain of 2,000 single folders holds one or two open at a
// time, so the system's limit on open files (often 1,024) is no limit on
// depth. It keeps its own name only, not its path: the paths of a chain of
// folders would take memory as the square of its depth.
struct folder_frame {
  open_folder dir;
  std::string name;  // The first: the folder as given.
  std::vector<entry> entries;
  std::size_t next = 0;
  std::size_t folders_left = 0;
};

// Why a folder is not searched again: the same device and inode, however it
// is reached, so that a loop of links ends at its second turn.
using folder_id = std::pair<dev_t, ino_t>;

// The path of `name` in the innermost folder of `stack`, joined as
// std::filesystem joins paths.
fs::path path_of(const std::vector<folder_frame>& stack, const std::string& name) {
  std::string path;
  const auto add = [&](const std::string& part) {
    if (!path.empty() && path.back() != '/') path += '/';
    path += part;
  };
  for (const auto& frame : stack) add(frame.name);
  add(name);
  return path;
}

// What the entry `name` of the open folder `dir` is, through links;
// `type` is the kind the folder's listing gives. A file or folder that is
// no link is known by its listing alone: a font folder holds hundreds of
// files that are no fonts (encodings, bitmap fonts), and a look at each took
// 540 of the 850 system calls of a run over /usr/share/fonts.
std::optional<entry> look_at(int dir, std::string name, unsigned char type) {
  if (type == DT_DIR) return entry{std::move(name), entry::kind::folder, {}};
  if (type == DT_REG) {
    if (!has_font_ending(name)) return std::nullopt;
    return entry{std::move(name), entry::kind::font, {}};
  }
  struct stat status {};
  if (::fstatat(dir, name.c_str(), &status, 0) == 0) {
    if (S_ISDIR(status.st_mode)) return entry{std::move(name), entry::kind::folder, {}};
    if (!has_font_ending(name)) return std::nullopt;
    return entry{std::move(name), entry::kind::font, {}};
  }
  const int error = errno;
  // Whatever is wrong with a font file, reading it says.
  if (has_font_ending(name)) return entry{std::move(name), entry::kind::font, {}};
  // A dangling link, or a loop of links, names nothing; anything else may
  // be a folder.
  if (error == ENOENT || error == ELOOP) return std::nullopt;
  return entry{std::move(name), entry::kind::unreadable, reason_of(error)};
}

// Reads the folder `name`, open as `descriptor`, which it takes over, onto
// `stack`, unless it was searched before; a folder that cannot be read goes
// to `out`.
void enter(int descriptor, std::string name, std::set<folder_id>& searched,
           std::vector<folder_frame>& stack, std::vector<font_source>& out) {
  const auto unreadable = [&](int error) {
    out.push_back({path_of(stack, name), std::nullopt, reason_of(error)});
  };
  struct stat status {};
  if (::fstat(descriptor, &status) != 0) {
    const int error = errno;
    ::close(descriptor);
    return unreadable(error);
  }
  if (!searched.insert({status.st_dev, status.st_ino}).second) {
    ::close(descriptor);
    return;
  }
  open_folder dir(::fdopendir(descriptor));
  if (!dir) {
    const int error = errno;
    ::close(descriptor);
    return unreadable(error);
  }
  folder_frame frame{std::move(dir), {}, {}};
  for (;;) {
    errno = 0;
    const dirent* item = ::readdir(frame.dir.get());
    if (!item) {
      if (errno != 0) return unreadable(errno);
      break;
    }
    const std::string_view entry_name = item->d_name;
    if (entry_name == "." || entry_name == "..") continue;
    if (auto seen = look_at(::dirfd(frame.dir.get()), std::string(entry_name), item->d_type)) {
      if (seen->what == entry::kind::folder) ++frame.folders_left;
      frame.entries.push_back(std::move(*seen));
    }
  }
  std::sort(frame.entries.begin(), frame.entries.end(),
            [](const entry& a, const entry& b) { return a.name < b.name; });
  if (frame.folders_left == 0) frame.dir.reset();
  frame.name = std::move(name);
  stack.push_back(std::move(frame));
}

// Depth first, in name order at each level, without recursion: a tree as
// deep as the file system allows needs no more of the stack than a flat one.
void search(int descriptor, const fs::path& dir, std::vector<font_source>& out) {
  std::set<folder_id> searched;
  std::vector<folder_frame> stack;
  enter(descriptor, dir.native(), searched, stack, out);
  while (!stack.empty()) {
    auto& frame = stack.back();
    if (frame.next == frame.entries.size()) {
      stack.pop_back();
      continue;
    }
    const auto& item = frame.entries[frame.next++];
    switch (item.what) {
      case entry::kind::font:
        out.push_back({path_of(stack, item.name), std::nullopt, std::nullopt});
        break;
      case entry::kind::unreadable:
        out.push_back({path_of(stack, item.name), std::nullopt, item.reason});
        break;
      case entry::kind::folder: {
        const int sub = ::openat(::dirfd(frame.dir.get()), item.name.c_str(),
                                 O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOCTTY);
        const int error = errno;
        if (--frame.folders_left == 0) frame.dir.reset();
        if (sub < 0) {
          out.push_back({path_of(stack, item.name), std::nullopt, reason_of(error)});
        } else {
          enter(sub, item.name, searched, stack, out);  // `frame` and `item` may move
        }
        break;
      }
    }
  }
}

#endif

}  // namespace

bool is_folder(const fs::path& path) {
#if defined(_WIN32)
  std::error_code error;
  return fs::is_directory(path, error);
#elif defined(O_PATH)
  // Looked at through its folders, so that a path of any length is one.
  const int descriptor = open_path(path, O_PATH | O_CLOEXEC);
  if (descriptor < 0) return false;
  struct stat status {};
  const bool folder = ::fstat(descriptor, &status) == 0 && S_ISDIR(status.st_mode);
  ::close(descriptor);
  return folder;
#else
  struct stat status {};
  return ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
#endif
}

std::vector<font_source> font_files_in(const fs::path& dir) {
  std::vector<font_source> found;
#ifdef _WIN32
  std::set<fs::path> searched;
  search(dir, searched, found);
#else
  const int descriptor = open_path(dir, O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOCTTY);
  if (descriptor < 0) {
    const int error = errno;
    found.push_back({dir, std::nullopt, reason_of(error)});
  } else {
    search(descriptor, dir, found);
  }
#endif
  return found;
}

std::vector<font_source> fonts_in_folder(const fs::path& dir) {
  auto found = font_files_in(dir);
  if (found.empty()) {
    found.push_back(
        {dir, std::nullopt,
         holds_other_fonts(dir)
             ? only_other_fonts_reason()
             : "is a folder holding no font file (.ttf, .otf, .ttc, .otc, .woff, .woff2)"});
  }
  return found;
}

}  // namespace korvasto::cli
