#include "cli/report_target.h"

#include <cerrno>
#include <fstream>
#include <random>
#include <system_error>
#include <utility>

#include "cli/output.h"
#include "core/file_error.h"
#include "forms/json_text.h"

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/open_path.h"
#endif

namespace korvasto::cli {
namespace {

namespace fs = std::filesystem;

std::string reason_of(int error) {
  return error != 0 ? std::generic_category().message(error) : "could not be written";
}

[[noreturn]] void fail(const fs::path& report, const std::string& reason) {
  throw output_failure(path_text(report) + ": " + reason);
}

// The file that writing `report` replaces: the one a link names, so that the
// link stays.
fs::path written_file(const fs::path& report) {
  std::error_code error;
  if (!fs::is_symlink(fs::symlink_status(report, error))) return report;
  const auto link = fs::read_symlink(report, error);
  if (error) return report;
  auto target =
      fs::weakly_canonical(link.is_absolute() ? link : report.parent_path() / link, error);
  return error ? report : target;
}

// Writes `text` to `file` as it is: a pipe or a device.
void write_in_place(const fs::path& file, const fs::path& report, std::string_view text) {
  errno = 0;
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  if (!out) fail(report, reason_of(errno));
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  out.close();
  if (out.fail()) fail(report, reason_of(errno));
}

// Short whatever the report's name, which may be near the most a file
// system takes (255 bytes): the report's own name is only given by rename.
fs::path temporary_name(const fs::path& file, std::random_device& random) {
  const auto name =
      ".korvasto-report." + forms::base36(random()) + forms::base36(random()) + ".tmp";
  return file.parent_path() / path_from_text(name);
}

#ifdef _WIN32

bool read_only(const fs::file_status& status) {
  return (status.permissions() & fs::perms::owner_write) == fs::perms::none;
}

void replace_file(const fs::path& target, const fs::path& report, std::string_view text) {
  std::random_device random;
  fs::path temporary;
  for (int attempt = 0;; ++attempt) {
    if (attempt == 100) fail(report, "no free name for a temporary file beside it");
    temporary = temporary_name(target, random);
    std::error_code error;
    if (!fs::exists(fs::symlink_status(temporary, error))) break;
  }
  try {
    write_in_place(temporary, report, text);
    std::error_code error;
    fs::rename(temporary, target, error);
    if (error) fail(report, error.message());
  } catch (...) {
    std::error_code error;
    fs::remove(temporary, error);
    throw;
  }
}

#else

// A descriptor closed when it goes, for the paths where the write has failed
// already; the one that succeeds is closed by hand, to see that it does.
struct descriptor {
  int fd;
  ~descriptor() {
    if (fd >= 0) ::close(fd);
  }
};

void write_all(int fd, const fs::path& report, std::string_view text) {
  while (!text.empty()) {
    const auto written = ::write(fd, text.data(), text.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      fail(report, reason_of(errno));
    }
    text.remove_prefix(static_cast<std::size_t>(written));
  }
}

// The file replaced, when there is one: its mode goes to the new file.
void replace_file(const fs::path& target, const fs::path& report, std::string_view text,
                  const struct stat* old) {
  std::random_device random;
  fs::path temporary;
  descriptor file{-1};
  for (int attempt = 0; file.fd < 0; ++attempt) {
    if (attempt == 100) fail(report, "no free name for a temporary file beside it");
    temporary = temporary_name(target, random);
    // Private until it has the old file's mode; a new report is made as any
    // new file is, so that the umask has its say.
    file.fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY,
                     old ? 0600 : 0666);
    if (file.fd < 0 && errno != EEXIST) fail(report, reason_of(errno));
  }
  try {
    if (old) {
      // The old owner and group where the system allows it (root may give a
      // file to anyone, others only to a group of their own); else this
      // user's, with the old mode.
      [[maybe_unused]] const int kept = ::fchown(file.fd, old->st_uid, old->st_gid);
      if (::fchmod(file.fd, old->st_mode & 0777) != 0) fail(report, reason_of(errno));
    }
    write_all(file.fd, report, text);
    // What the file system has not stored yet can still fail (a quota, a
    // network disk); the report replaces the old one only once it is stored.
    if (::fsync(file.fd) != 0) fail(report, reason_of(errno));
    const int fd = std::exchange(file.fd, -1);
    if (::close(fd) != 0) fail(report, reason_of(errno));
    if (::rename(temporary.c_str(), target.c_str()) != 0) fail(report, reason_of(errno));
  } catch (...) {
    ::unlink(temporary.c_str());
    throw;
  }
}

// The file `path` names, through links and at any length.
std::optional<std::pair<dev_t, ino_t> > identity(const fs::path& path) {
  struct stat status {};
#ifdef O_PATH
  const int fd = open_path(path, O_PATH | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  const bool known = ::fstat(fd, &status) == 0;
  ::close(fd);
  if (!known) return std::nullopt;
#else
  if (::stat(path.c_str(), &status) != 0) return std::nullopt;
#endif
  return std::pair{status.st_dev, status.st_ino};
}

#endif

}  // namespace

namespace {

// The first of `files` that is the file `report` names, however either is
// named; nothing when none is, or when `report` does not exist yet.
std::optional<fs::path> same_file_among(const fs::path& report,
                                        const std::vector<fs::path>& files) {
#ifdef _WIN32
  std::error_code error;
  if (!fs::exists(report, error)) return std::nullopt;
  const auto same = [&](const fs::path& file) { return fs::equivalent(report, file, error); };
#else
  const auto written = identity(report);
  if (!written) return std::nullopt;
  const auto same = [&](const fs::path& file) { return identity(file) == written; };
#endif
  for (const auto& file : files) {
    if (same(file)) return file;
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> report_overwrites_font(const fs::path& report,
                                                  const std::vector<font_source>& fonts) {
  std::vector<fs::path> paths;
  for (const auto& font : fonts) {
    if (!font.unreadable) paths.push_back(font.path);
  }
  const auto font = same_file_among(report, paths);
  if (!font) return std::nullopt;
  return path_text(report) + ": is the font " + path_text(*font) +
         ", counted in this run; the report would overwrite it, so --html needs another file";
}

std::optional<std::string> report_overwrites_input(const fs::path& report,
                                                   const std::vector<fs::path>& inputs) {
  const auto input = same_file_among(report, inputs);
  if (!input) return std::nullopt;
  return path_text(report) + ": is " + path_text(*input) +
         ", read in this run; the report would overwrite it, so --html needs another file";
}

void check_replaceable(const fs::path& report) {
  const auto target = written_file(report);
#ifdef _WIN32
  std::error_code error;
  const auto status = fs::status(target, error);
  if (fs::exists(status) && read_only(status)) {
    fail(report, "cannot be replaced: the file is read-only");
  }
#else
  // The rights of the user the program runs as, as a shell checks them: root
  // may write any file.
  if (::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) {
    const int error = errno;
    // Where there is no file yet, making one says what is wrong.
    if (error != ENOENT && error != ENOTDIR)
      fail(report, "cannot be replaced: " + reason_of(error));
  }
  // A report is made beside its target and renamed over it, so that a failed
  // run keeps the old one whole: a folder that takes no new file is refused
  // now, naming the folder, rather than after the count and blaming a file
  // that may well be writable. A pipe or a device is written as it is.
  struct stat status {};
  if (::stat(target.c_str(), &status) == 0 && !S_ISREG(status.st_mode)) return;
  std::error_code ignored;
  const auto folder =
      target.parent_path().empty() ? fs::current_path(ignored) : target.parent_path();
  if (::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) != 0) {
    const int error = errno;
    // Said as the report is made, with the reason making it gives.
    if (error == ENOENT || error == ENOTDIR || error == ENAMETOOLONG) return;
    fail(report, "the folder " + path_text(folder) + " cannot be written (" + reason_of(error) +
                     "): the report is made in it as a new file, then renamed over the old "
                     "one; name a report in a folder that can be written");
  }
#endif
}

void replace_report(const fs::path& report, std::string_view text) {
  const auto target = written_file(report);
  check_replaceable(report);
#ifdef _WIN32
  std::error_code error;
  const auto status = fs::status(target, error);
  if (fs::exists(status) && !fs::is_regular_file(status))
    return write_in_place(target, report, text);
  replace_file(target, report, text);
#else
  struct stat old {};
  const bool exists = ::stat(target.c_str(), &old) == 0;
  // A pipe or a device cannot be renamed over.
  if (exists && !S_ISREG(old.st_mode)) return write_in_place(target, report, text);
  replace_file(target, report, text, exists ? &old : nullptr);
#endif
}

}  // namespace korvasto::cli
