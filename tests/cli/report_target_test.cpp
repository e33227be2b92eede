// The file the HTML report replaces: never a font the run counts, however it
// is named; written over only where a shell's `>` would write, keeping its
// mode.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/file_error.h"
#include "tests/cli/html_page.h"
#include "tests/support/cli_runner.h"
#include "tests/support/font_builder.h"

#ifndef _WIN32
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace korvasto {
namespace {

namespace fs = std::filesystem;

using testing::read_text;
using testing::run_cli;

void expect_no_temporary_file(const fs::path& dir) {
  for (const auto& entry : fs::recursive_directory_iterator(dir)) {
    EXPECT_NE(entry.path().extension(), ".tmp") << "left behind: " << entry.path();
  }
}

TEST(ReportTarget, AReportNamingAFontCountedIsRefused) {
  const auto dir = testing::report_workspace("names-a-font");
  const auto font = read_text(dir / "plain.ttf");
  fs::create_directory(dir / "fonts");
  fs::copy_file(dir / "plain.ttf", dir / "fonts" / "a.ttf");
  fs::create_hard_link(dir / "plain.ttf", dir / "hard.html");
#ifndef _WIN32
  fs::create_symlink("plain.ttf", dir / "link.html");
#endif
  struct clash {
    std::vector<std::string> args;
    std::string report;
    std::string font;
  };
  const std::vector<clash> cases{
      {{"--html", "plain.ttf", "plain.ttf"}, "plain.ttf", "plain.ttf"},
      {{"--html", "./plain.ttf", "pair.ttc", "plain.ttf"}, "./plain.ttf", "plain.ttf"},
      {{"--html", "hard.html", "plain.ttf"}, "hard.html", "plain.ttf"},
      {{"--keep-going", "--html", "fonts/a.ttf", "fonts"},
       "fonts/a.ttf",
       path_text(fs::path("fonts") / "a.ttf")},
#ifndef _WIN32
      {{"--html", "link.html", "plain.ttf"}, "link.html", "plain.ttf"},
#endif
  };
  for (const auto& c : cases) {
    const auto result = run_cli(dir, c.args);
    EXPECT_EQ(result.exit_code, 2) << c.report;
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "korvasto-cli: " + c.report + ": is the font " + c.font +
                              ", counted in this run; the report would overwrite it, so --html "
                              "needs another file\nTry 'korvasto-cli --help'.\n");
  }
  EXPECT_EQ(read_text(dir / "plain.ttf"), font);
  EXPECT_EQ(read_text(dir / "fonts" / "a.ttf"), font);
  expect_no_temporary_file(dir);
  // A copy of a font counted is another file.
  const auto copy = run_cli(dir, {"--html", "fonts/a.ttf", "plain.ttf"});
  EXPECT_EQ(copy.exit_code, 0) << copy.err;
}

TEST(ReportTarget, AReportNamingAListOrTheOwnTextIsRefused) {
  const auto dir = testing::report_workspace("names-an-input");
  const auto list = read_text(dir / "gb2312-han.txt");
  testing::write_file(dir / "mine.txt", std::string("中国\n"));
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases{
      {{"--html", "gb2312-han.txt", "plain.ttf"}, "gb2312-han.txt"},
      {{"--html", "./gb2312-han.txt", "--lists", ".", "plain.ttf"}, "gb2312-han.txt"},
      {{"--chars", "mine.txt", "--html", "mine.txt", "plain.ttf"}, "mine.txt"},
  };
  for (const auto& [args, input] : cases) {
    const auto result = run_cli(dir, args);
    EXPECT_EQ(result.exit_code, 2) << input;
    EXPECT_NE(result.err.find(", read in this run; the report would overwrite it"),
              std::string::npos)
        << result.err;
  }
  EXPECT_EQ(read_text(dir / "gb2312-han.txt"), list);
  EXPECT_EQ(read_text(dir / "mine.txt"), "中国\n");
}

// A name near the most a file system takes (255 bytes) is the report's, not
// the longer one of a temporary file beside it.
TEST(ReportTarget, AReportNearTheLongestNameIsWritten) {
  const auto dir = testing::report_workspace("long-name");
  std::string han;
  for (int i = 0; i < 83; ++i) han += "报";
  for (const auto& name : {std::string(245, 'r') + ".html", han + ".html"}) {
    const auto result = run_cli(dir, {"--html", name, "plain.ttf"});
    ASSERT_EQ(result.exit_code, 0) << result.err;
    EXPECT_EQ(testing::read_page(dir / fs::u8path(name)).faces.size(), 1u);
    // Once more, replacing it.
    EXPECT_EQ(run_cli(dir, {"--html", name, "pair.ttc"}).exit_code, 0);
    EXPECT_EQ(testing::read_page(dir / fs::u8path(name)).faces.size(), 2u);
  }
  expect_no_temporary_file(dir);
}

#ifndef _WIN32
unsigned mode_of(const fs::path& file) {
  return static_cast<unsigned>(fs::status(file).permissions() & fs::perms::mask);
}

TEST(ReportTarget, ARewrittenReportKeepsItsMode) {
  const auto dir = testing::report_workspace("mode");
  const mode_t umask_now = umask(0);
  umask(umask_now);
  // 0664 is narrowed by the usual umask 022 when a file is made anew.
  for (const unsigned mode : {0600, 0664, 0640}) {
    testing::write_file(dir / "report.html", std::string("the old report"));
    fs::permissions(dir / "report.html", fs::perms(mode));
    const auto result = run_cli(dir, {"--html", "report.html", "plain.ttf"});
    ASSERT_EQ(result.exit_code, 0) << result.err;
    EXPECT_EQ(testing::read_page(dir / "report.html").faces.size(), 1u);
    EXPECT_EQ(mode_of(dir / "report.html"), mode);
  }
  // A new report is made as any new file is.
  const auto result = run_cli(dir, {"--html", "new.html", "plain.ttf"});
  ASSERT_EQ(result.exit_code, 0) << result.err;
  EXPECT_EQ(mode_of(dir / "new.html"), 0666 & ~umask_now);
}

// Runs korvasto-cli as an ordinary user: as this process when it is one;
// when it is root, in a child that has given up root for the user "nobody"
// (65534), which then owns `dir`. Nothing when that cannot be done.
std::optional<testing::cli_result> run_as_user(const fs::path& dir,
                                               const std::vector<std::string>& args) {
  if (geteuid() != 0) return run_cli(dir, args);
  constexpr uid_t nobody = 65534;
  for (const auto& entry : fs::recursive_directory_iterator(dir)) {
    if (lchown(entry.path().c_str(), nobody, nobody) != 0) return std::nullopt;
  }
  if (chown(dir.c_str(), nobody, nobody) != 0) return std::nullopt;
  constexpr int cannot_drop_root = 125;
  const pid_t child = fork();
  if (child == 0) {
    if (setgroups(0, nullptr) != 0 || setgid(nobody) != 0 || setuid(nobody) != 0 ||
        access(testing::cli_program().c_str(), X_OK) != 0) {
      _exit(cannot_drop_root);
    }
    _exit(run_cli(dir, args).exit_code);
  }
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) ||
      WEXITSTATUS(status) == cannot_drop_root) {
    return std::nullopt;
  }
  return testing::cli_result{WEXITSTATUS(status), read_text(dir / "cli.out"),
                             read_text(dir / "cli.err")};
}

TEST(ReportTarget, AReadOnlyReportIsNotReplaced) {
  const auto dir = testing::report_workspace("read-only");
  testing::write_file(dir / "report.html", std::string("the old report"));
  fs::permissions(dir / "report.html", fs::perms(0444));
  // As a shell's `>` would refuse it, before anything is counted.
  const auto result = run_as_user(dir, {"--html", "report.html", "plain.ttf"});
  if (!result) GTEST_SKIP() << "no ordinary user to run as";
  EXPECT_EQ(result->exit_code, 1);
  EXPECT_EQ(result->err, "korvasto-cli: report.html: cannot be replaced: Permission denied\n");
  EXPECT_EQ(read_text(dir / "report.html"), "the old report");
  EXPECT_EQ(mode_of(dir / "report.html"), 0444u);
  expect_no_temporary_file(dir);
  // Root may write any file, with `>` as here, and the mode stays.
  if (geteuid() == 0) {
    const auto as_root = run_cli(dir, {"--html", "report.html", "plain.ttf"});
    EXPECT_EQ(as_root.exit_code, 0) << as_root.err;
    EXPECT_EQ(testing::read_page(dir / "report.html").faces.size(), 1u);
    EXPECT_EQ(mode_of(dir / "report.html"), 0444u);
  }
}

// The report is made beside its target and renamed over it: a folder that
// takes no new file is named before anything is counted (the font here is
// no font, which a count would report), and the old report stays.
TEST(ReportTarget, AReportInAFolderThatCannotBeWrittenIsRefusedFirst) {
  const auto dir = testing::report_workspace("folder-read-only");
  fs::create_directory(dir / "shut");
  testing::write_file(dir / "shut" / "report.html", std::string("the old report"));
  testing::write_file(dir / "broken.ttf", std::string("no font"));
  const auto shut = [&] { fs::permissions(dir / "shut", fs::perms(0555)); };
  shut();
  const auto result = run_as_user(dir, {"--html", "shut/report.html", "broken.ttf"});
  fs::permissions(dir / "shut", fs::perms(0755));
  if (!result) GTEST_SKIP() << "no ordinary user to run as";
  EXPECT_EQ(result->exit_code, 1);
  EXPECT_EQ(result->err,
            "korvasto-cli: shut/report.html: the folder shut cannot be written (Permission "
            "denied): the report is made in it as a new file, then renamed over the old one; "
            "name a report in a folder that can be written\n");
  EXPECT_EQ(read_text(dir / "shut" / "report.html"), "the old report");
  expect_no_temporary_file(dir);
}
#endif

}  // namespace
}  // namespace korvasto
