// The fonts one run counts, taken from the command line: files as named,
// folders searched for font files, and installed fonts picked by family name
// or all of them.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cli/options.h"

namespace korvasto::cli {

struct font_source {
  std::filesystem::path path;
  // The one face of the file to count, where the system's font list names
  // it; nothing: every face (or the one --index picks).
  std::optional<long> face;
  // Why a folder could not be searched; counting this source reports it as
  // the failure of a file named `path`.
  std::optional<std::string> unreadable;
};

// True when `name` ends in .ttf, .otf, .ttc, .otc, .woff or .woff2, in any
// letter case.
bool has_font_ending(const std::filesystem::path& name);

// True when `path` names a folder, through links. False when it names
// anything else, or nothing, or cannot be looked at: opening it as a font file
// then says why.
bool is_folder(const std::filesystem::path& path);

// The font files in the folder `dir` and all its sub-folders, sorted by name
// at each level, at any depth (a path past the system's limit too). A folder
// reached again through a symbolic link is not searched again, so links
// cannot lead into a loop. A sub-folder that cannot be read, or an entry that
// cannot be looked at, becomes an `unreadable` source in its place; a folder
// holding no font file at all becomes one too.
std::vector<font_source> fonts_in_folder(const std::filesystem::path& dir);

// As fonts_in_folder, but a folder without font files gives nothing.
std::vector<font_source> font_files_in(const std::filesystem::path& dir);

// One installed face, with every family name the font gives itself (in all
// its languages), and its style names.
struct installed_face {
  std::filesystem::path path;
  long face = 0;
  std::vector<std::string> families;
  std::vector<std::string> styles;  // "Bold", "粗体", ...
};

// Whether two names (family names, the keys of rows) are the same, ignoring
// the case of ASCII letters.
bool same_family(std::string_view a, std::string_view b);

// `text` with its ASCII letters in lower case, as file endings are compared.
std::string ascii_lowered(std::string text);

// The faces of `faces` of family `family`, in order; where no family has
// that name, "FAMILY:STYLE" names the faces of FAMILY with that style. Throws
// std::runtime_error naming the family, and pointing at --installed, when
// there is none, or naming the family's styles when it has no such style.
std::vector<font_source> faces_of_family(const std::vector<installed_face>& faces,
                                         const std::string& family);

// "FILE#N" as face N of FILE, where no file has the name as written and
// FILE exists; otherwise nothing.
std::optional<std::pair<std::filesystem::path, long>> face_of_file(
    const std::filesystem::path& path);

// What a run counts, in the order given: the fonts named (folders searched),
// then the faces of each --family, then, with --installed, every installed
// face. Throws std::runtime_error when a family is unknown or the installed
// fonts cannot be listed. A file that two of them reach (by a link, a
// second name of it, or two options) comes once, where it comes first.
std::vector<font_source> font_sources(const options& opts);

}  // namespace korvasto::cli
