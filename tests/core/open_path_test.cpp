// A path longer than the system takes is opened a part at a time, and means
// what the system would make of it: absolute or relative, with doubled
// separators, "..", or a final "/".
#include "core/open_path.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <string>
#include <vector>

#include "tests/support/font_builder.h"

namespace korvasto {
namespace {

namespace fs = std::filesystem;

// The inode `path` opens as, or 0 with errno kept when it does not open.
ino_t opened(const std::string& path, int flags = O_RDONLY | O_CLOEXEC) {
  const int fd = open_path(path, flags);
  if (fd < 0) return 0;
  struct stat status {};
  const bool known = fstat(fd, &status) == 0;
  close(fd);
  return known ? status.st_ino : 0;
}

TEST(OpenPath, APathPastTheLimitIsOpenedAsTheSystemReadsIt) {
  const auto dir = testing::fresh_directory("open-path");
  // Twenty folders of 250-byte names: the whole passes PATH_MAX.
  const std::string name(250, 'n');
  std::string chain;
  int folder = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  for (int level = 0; level < 20; ++level) {
    ASSERT_EQ(mkdirat(folder, name.c_str(), 0755), 0);
    const int next = openat(folder, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    close(folder);
    folder = next;
    chain += name + "/";
  }
  const int file = openat(folder, "x.ttf", O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
  ASSERT_GE(file, 0);
  close(file);
  struct stat status {};
  ASSERT_EQ(fstatat(folder, "x.ttf", &status, 0), 0);
  const ino_t font = status.st_ino;
  ASSERT_EQ(fstat(folder, &status), 0);
  const ino_t bottom = status.st_ino;
  close(folder);

  const std::string absolute = dir.native() + "/" + chain + "x.ttf";
  ASSERT_GT(absolute.size(), std::size_t{PATH_MAX});
  std::string doubled;
  for (const char c : absolute) doubled += c == '/' ? std::string("//") : std::string(1, c);
  std::string detour = dir.native() + "/";
  for (int level = 0; level < 20; ++level) detour += name + "/../" + name + "/";
  detour += "x.ttf";
  struct path_case {
    std::string path;
    ino_t inode;
  };
  const std::vector<path_case> cases{
      {absolute, font},
      {doubled, font},
      {detour, font},
      {dir.native() + "/" + chain, bottom},
      {dir.native() + "/" + chain + ".", bottom},
  };
  for (const auto& c : cases) EXPECT_EQ(opened(c.path), c.inode) << c.path.size();
  errno = 0;
  EXPECT_EQ(opened(dir.native() + "/" + chain + "missing.ttf"), 0u);
  EXPECT_EQ(errno, ENOENT);
  // A file where a folder should be.
  EXPECT_EQ(opened(absolute + "/" + chain), 0u);
  EXPECT_EQ(errno, ENOTDIR);
  // From the working directory, relative.
  const auto here = fs::current_path();
  fs::current_path(dir);
  EXPECT_EQ(opened(chain + "x.ttf"), font);
  fs::current_path(here);
}

}  // namespace
}  // namespace korvasto
#endif
