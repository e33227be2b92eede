// The two rules both windows apply to the path the file dialog returns.
#pragma once

#include <QString>
#include <filesystem>

namespace korvasto {

// The final component of a Windows or POSIX path: what follows the last
// backslash or slash, else what follows a drive letter's colon ("C:A.ttf"),
// else the whole path.
QString path_leaf(const QString& path);

// Whether the path names a font the windows will count: it ends in ".ttf" or
// ".otf" in any letter case. The empty path of a cancelled dialog does not.
bool is_font_path(const QString& path);

// The path as the core takes it; UTF-16 keeps non-ASCII names intact on
// Windows as on POSIX.
std::filesystem::path to_path(const QString& path);

}  // namespace korvasto
