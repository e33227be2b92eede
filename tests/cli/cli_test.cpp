#include <gtest/gtest.h>
#include <sys/wait.h>

#include <fstream>
#include <sstream>

#include "count_char.h"
#include "font_builder.h"
#include "json_text.h"
#include "report.h"

namespace korvasto {
namespace {

namespace fs = std::filesystem;

struct run_result {
  int exit_code;
  std::string out;
  std::string err;
};

std::string quoted(const std::string& arg) {
  std::string q = "'";
  for (const char c : arg) {
    if (c == '\'') {
      q.append("'\\''");
    } else {
      q.push_back(c);
    }
  }
  q.push_back('\'');
  return q;
}

std::string slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Runs korvasto-cli in `dir` with `args`.
run_result run_cli(const fs::path& dir, const std::vector<std::string>& args) {
  std::string command = "cd " + quoted(dir.string()) + " && " + quoted(KORVASTO_CLI);
  for (const auto& arg : args) {
    command.push_back(' ');
    command.append(quoted(arg));
  }
  command += " >cli.out 2>cli.err";
  const int status = std::system(command.c_str());
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, slurp(dir / "cli.out"),
          slurp(dir / "cli.err")};
}

// A working directory with the nine lists (each holding 中 and 国) and a font
// mapping 中, 国 and U+3400.
fs::path workspace(const std::string& name) {
  const auto dir = testing::fresh_directory("cli-" + name);
  for (const auto& [key, size] : cjk_count) {
    if (key != "gb18030") testing::write_file(dir / list_file_name(key), std::string("中\n国\n"));
  }
  testing::write_file(dir / "font.ttf", testing::font_with_cmap({{3, 1, testing::format4({{0x3400, 1}, {0x4E2D, 2}, {0x56FD, 3}})}}));
  return dir;
}

TEST(Cli, PrintsTheTwentyTwoRowsInCatalogueOrder) {
  const auto dir = workspace("text");
  const auto result = run_cli(dir, {"font.ttf"});
  ASSERT_EQ(result.exit_code, 0) << result.err;
  EXPECT_EQ(result.err, "");
  std::istringstream lines(result.out);
  std::vector<std::string> rows;
  for (std::string line; std::getline(lines, line);) rows.push_back(line);
  ASSERT_EQ(rows.size(), 22u);
  EXPECT_EQ(rows[0].rfind("GB/T 2312 ", 0), 0u);
  EXPECT_NE(rows[0].find(" 2 / 6763"), std::string::npos) << rows[0];
  EXPECT_NE(rows[3].find(" 3 / 27581"), std::string::npos) << rows[3];
  EXPECT_EQ(rows[21].rfind("CJK Unified Ideographs Extension G ", 0), 0u);
}

TEST(Cli, JsonIsOneObjectOnOneLine) {
  const auto dir = workspace("json");
  const auto result = run_cli(dir, {"--json", "font.ttf"});
  ASSERT_EQ(result.exit_code, 0) << result.err;
  EXPECT_EQ(result.out.rfind(
                "{\"font\": \"font.ttf\", \"sets\": [{\"key\": \"gb2312\", \"count\": 2, \"size\": 6763}, ",
                0),
            0u)
      << result.out;
  EXPECT_NE(result.out.find("], \"blocks\": [{\"key\": \"kangxi\", \"count\": 0, \"size\": 214}, "),
            std::string::npos);
  EXPECT_NE(result.out.find("{\"key\": \"ext-a\", \"count\": 1, \"size\": 6592}"), std::string::npos);
  EXPECT_TRUE(result.out.ends_with(", {\"key\": \"ext-g\", \"count\": 0, \"size\": 4939}]}\n"))
      << result.out;
  EXPECT_EQ(std::count(result.out.begin(), result.out.end(), '\n'), 1);
}

TEST(Cli, ListsComeFromTheGivenDirectory) {
  const auto dir = workspace("lists");
  const auto elsewhere = testing::fresh_directory("cli-lists-elsewhere");
  fs::copy_file(dir / "font.ttf", elsewhere / "font.ttf");
  EXPECT_EQ(run_cli(elsewhere, {"font.ttf"}).exit_code, 1);
  const auto result = run_cli(elsewhere, {"--lists", dir.string(), "font.ttf"});
  EXPECT_EQ(result.exit_code, 0) << result.err;
}

TEST(Cli, FailuresAreOneLineNamingTheFile) {
  const auto dir = workspace("errors");
  testing::write_file(dir / "text.ttf", std::string("hello\n"));
  fs::remove(dir / "big5-han.txt");
  struct error_case {
    std::vector<std::string> args;
    int exit_code;
    std::string err_start;
  };
  const std::vector<error_case> cases{
      {{"font.ttf"}, 1, "korvasto-cli: big5-han.txt: cannot open: "},
      {{"missing.ttf"}, 1, "korvasto-cli: missing.ttf: cannot open: "},
      {{"text.ttf"}, 1, "korvasto-cli: text.ttf: cannot be read as a font: "},
      {{}, 2, "korvasto-cli: "},
      {{"--bogus", "font.ttf"}, 2, "korvasto-cli: unknown option --bogus\nusage: "},
      {{"--lists"}, 2, "korvasto-cli: --lists needs a directory\n"},
  };
  for (const auto& c : cases) {
    const auto result = run_cli(dir, c.args);
    const std::string shown = ::testing::PrintToString(c.args);
    EXPECT_EQ(result.exit_code, c.exit_code) << shown;
    EXPECT_EQ(result.out, "") << shown;
    EXPECT_EQ(result.err.rfind(c.err_start, 0), 0u) << shown << ": " << result.err;
    if (c.exit_code == 1) {
      EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
    }
  }
}

TEST(JsonString, EscapesAndKeepsTheOutputUtf8) {
  EXPECT_EQ(cli::json_string("a\"b\\c\n字"), "\"a\\\"b\\\\c\\u000a字\"");
  EXPECT_EQ(cli::json_string("bad\xFF\xE4\xB8"), "\"bad\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\"");
}

}  // namespace
}  // namespace korvasto
