// Opening a path of any length. A path longer than the system's limit
// (PATH_MAX, 4,096 bytes on Linux) is refused by open() with "File name too
// long", yet a folder tree may be deeper than that: a font 2,000 folders down
// is still a file the user has.
#pragma once

#ifndef _WIN32

#include <filesystem>

namespace korvasto {

// As ::open(path, flags), for a path of any length: a longer one is opened a
// part at a time, each part shorter than the limit and looked up from the
// folder the part before it ends in, as the system itself would resolve the
// whole (links and ".." included). Returns the descriptor, or -1 with errno
// set.
int open_path(const std::filesystem::path& path, int flags);

}  // namespace korvasto

#endif
