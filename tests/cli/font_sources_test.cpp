// Fonts found rather than named: folders searched for font files, and the
// installed fonts by family name or all of them, from a fontconfig
// configuration of the test's own so that the machine's fonts never count.
#include "cli/font_sources.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "core/file_error.h"
#include "tests/support/cli_output.h"
#include "tests/support/cli_runner.h"
#include "tests/support/font_builder.h"
#include "tests/support/list_files.h"

#ifndef _WIN32
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace korvasto {
namespace {

namespace fs = std::filesystem;

using testing::run_cli;

testing::bytes font_named(const std::vector<testing::name_entry>& names) {
  return testing::font_with(
      {{"cmap", testing::cmap_table({{3, 1, testing::format4({{0x4E2D, 1}})}})},
       {"name", testing::name_table(names)}});
}

// A family name (ID 1) and style (ID 2), as Windows Unicode records.
testing::bytes font_of(const std::u16string& family, std::uint16_t language = 0x409) {
  return font_named({{3, 1, language, 1, family}, {3, 1, language, 2, u"Regular"}});
}

// The file and name columns of each CSV row, as "file|index|name".
std::vector<std::string> faces_of(const std::string& csv) {
  std::vector<std::string> faces;
  for (const auto& row : testing::read_csv(csv).rows) {
    faces.push_back(row.at(0) + "|" + row.at(1) + "|" + row.at(2));
  }
  return faces;
}

TEST(FontFolders, AreSearchedInNameOrderForEveryFontEnding) {
  const auto dir = testing::fresh_directory("folder-order");
  testing::write_lists(dir, "中\n");
  const auto fonts = dir / "fonts";
  fs::create_directories(fonts / "b" / "deeper");
  fs::create_directories(fonts / "a");
  const auto font = font_of(u"Alpha");
  for (const auto* name : {"z.TTF", "b/deeper/x.otf", "b/y.Woff", "a/c.ttc", "m.OTC", "q.woff2",
                           "readme.txt", "b/font.ttf.bak", "noending"}) {
    testing::write_file(fonts / name, font);
  }
  testing::write_file(fonts / "a" / "c.ttc", testing::collection({font, font_of(u"Beta")}));
  testing::write_file(fonts / "b" / "y.Woff", testing::woff(font));
  testing::write_file(fonts / "q.woff2", std::string("not a font\n"));
#ifndef _WIN32
  // A link back up: the tree is still searched once, and the run ends.
  fs::create_directory_symlink("..", fonts / "b" / "up");
  fs::create_directory_symlink(fonts / "a", fonts / "link-to-a");
#endif

  const auto result = run_cli(dir, {"--csv", "--keep-going", "fonts"});
  EXPECT_EQ(result.exit_code, 1) << result.err;  // q.woff2 is no font
  // Found paths are the folder given, then the names below it joined as the
  // system joins them.
  const auto found = [](const fs::path& path, const std::string& face) {
    return path_text(path) + "|" + face;
  };
  const fs::path top = "fonts";
  EXPECT_EQ(faces_of(result.out), (std::vector<std::string>{
                                      found(top / "a" / "c.ttc", "0|Alpha Regular"),
                                      found(top / "a" / "c.ttc", "1|Beta Regular"),
                                      found(top / "b" / "deeper" / "x.otf", "0|Alpha Regular"),
                                      found(top / "b" / "y.Woff", "0|Alpha Regular"),
                                      found(top / "m.OTC", "0|Alpha Regular"),
                                      found(top / "z.TTF", "0|Alpha Regular"),
                                  }));
  EXPECT_NE(result.err.find("korvasto-cli: " + path_text(top / "q.woff2") + ": "),
            std::string::npos)
      << result.err;

  // A folder with font files only in a sub-folder is no empty folder; one
  // with none anywhere is.
  fs::create_directories(dir / "empty" / "inner");
  testing::write_file(dir / "empty" / "inner" / "notes.txt", std::string("none\n"));
  const auto empty = run_cli(dir, {"empty"});
  EXPECT_EQ(empty.exit_code, 1);
  EXPECT_EQ(empty.err,
            "korvasto-cli: empty: is a folder holding no font file (.ttf, .otf, .ttc, .otc, "
            ".woff, .woff2)\n");
  const auto deeper = run_cli(dir, {"--csv", "fonts/b/deeper"});
  EXPECT_EQ(deeper.exit_code, 0) << deeper.err;
  EXPECT_EQ(faces_of(deeper.out), std::vector<std::string>{found(
                                      fs::path("fonts/b/deeper") / "x.otf", "0|Alpha Regular")});
}

#ifndef _WIN32
// The folders `names`, each in the one before, below `top`, and `font` in the
// last as bottom.ttf; made from folder to folder, since the whole path may be
// longer than the system takes. Returns the font's path from `top`'s parent.
std::string folder_chain(const fs::path& top, const std::vector<std::string>& names,
                         const testing::bytes& font) {
  int folder = open(top.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  std::string path = path_text(top.filename());
  for (const auto& name : names) {
    const bool made = folder >= 0 && mkdirat(folder, name.c_str(), 0755) == 0;
    const int next = made ? openat(folder, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC) : -1;
    if (folder >= 0) close(folder);
    folder = next;
    path += "/" + name;
  }
  const int file =
      folder >= 0 ? openat(folder, "bottom.ttf", O_WRONLY | O_CREAT | O_CLOEXEC, 0644) : -1;
  const bool written =
      file >= 0 && write(file, font.data(), font.size()) == static_cast<ssize_t>(font.size());
  if (file >= 0) close(file);
  if (folder >= 0) close(folder);
  EXPECT_TRUE(written) << "cannot make " << path;
  return path + "/bottom.ttf";
}

TEST(FontFolders, AreSearchedAtAnyDepth) {
  const auto dir = testing::fresh_directory("folder-depth");
  testing::write_lists(dir, "中\n");
  struct chain {
    std::string top;
    std::vector<std::string> names;
  };
  const std::vector<chain> cases{
      // Past the system's limit on a path (4,096 bytes on Linux).
      {"long", std::vector<std::string>(20, std::string(250, 'n'))},
      // 2,000 levels, each searched in the time of one.
      {"deep", std::vector<std::string>(2000, "dd")},
  };
  for (const auto& c : cases) {
    fs::create_directory(dir / c.top);
    testing::write_file(dir / c.top / "top.ttf", font_of(u"Top"));
    const auto bottom = folder_chain(dir / c.top, c.names, font_of(u"Bottom"));
    // Counted on several threads, and on one for the report.
    const auto result = run_cli(dir, {"--csv", c.top});
    EXPECT_EQ(result.exit_code, 0) << c.top << ": " << result.err.substr(0, 300);
    EXPECT_EQ(faces_of(result.out), (std::vector<std::string>{bottom + "|0|Bottom Regular",
                                                              c.top + "/top.ttf|0|Top Regular"}))
        << c.top;
    const auto report = run_cli(dir, {"--html", c.top + ".html", c.top});
    EXPECT_EQ(report.exit_code, 0) << c.top << ": " << report.err.substr(0, 300);
  }
}

// A walk that cannot go on says so and fails; it never passes over a folder
// as though it were none. Here it runs out of open files: a folder stays
// open while a sub-folder of it is left to search.
TEST(FontFolders, AFolderThatCannotBeOpenedIsReported) {
  const auto dir = testing::fresh_directory("folder-descriptors");
  testing::write_lists(dir, "中\n");
  fs::path folder = dir / "wide";
  for (int level = 0; level < 40; ++level) {
    fs::create_directories(folder / "b");
    folder /= "a";
  }
  fs::create_directories(folder);
  testing::write_file(folder / "bottom.ttf", font_of(u"Bottom"));
  testing::write_file(dir / "wide" / "top.ttf", font_of(u"Top"));
  rlimit files{};
  getrlimit(RLIMIT_NOFILE, &files);
  rlimit few = files;
  few.rlim_cur = 24;
  setrlimit(RLIMIT_NOFILE, &few);
  const auto result = run_cli(dir, {"--csv", "--keep-going", "wide"});
  setrlimit(RLIMIT_NOFILE, &files);
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_NE(result.err.find(": cannot be searched: Too many open files\n"), std::string::npos)
      << result.err;
  EXPECT_EQ(faces_of(result.out), std::vector<std::string>{"wide/top.ttf|0|Top Regular"});
}

TEST(FontFolders, AnUnreadableFolderIsReportedAndTheRestCounted) {
  const auto dir = testing::fresh_directory("folder-unreadable");
  testing::write_lists(dir, "中\n");
  fs::create_directories(dir / "fonts" / "locked");
  testing::write_file(dir / "fonts" / "a.ttf", font_of(u"Alpha"));
  testing::write_file(dir / "fonts" / "locked" / "b.ttf", font_of(u"Beta"));
  testing::write_file(dir / "fonts" / "z.ttf", font_of(u"Zeta"));
  fs::permissions(dir / "fonts" / "locked", fs::perms::none);
  const bool readable = access((dir / "fonts" / "locked").c_str(), R_OK) == 0;
  if (readable) {
    fs::permissions(dir / "fonts" / "locked", fs::perms::owner_all);
    GTEST_SKIP() << "this user reads any folder";
  }
  const auto kept = run_cli(dir, {"--csv", "--keep-going", "fonts"});
  const auto stopped = run_cli(dir, {"--csv", "fonts"});
  fs::permissions(dir / "fonts" / "locked", fs::perms::owner_all);
  EXPECT_EQ(kept.exit_code, 1);
  EXPECT_EQ(faces_of(kept.out), (std::vector<std::string>{"fonts/a.ttf|0|Alpha Regular",
                                                          "fonts/z.ttf|0|Zeta Regular"}));
  EXPECT_EQ(kept.err.rfind("korvasto-cli: fonts/locked: cannot be searched: ", 0), 0u) << kept.err;
  EXPECT_EQ(stopped.exit_code, 1);
  EXPECT_EQ(faces_of(stopped.out), std::vector<std::string>{"fonts/a.ttf|0|Alpha Regular"});
}

// A fontconfig of the test's own: its one font folder, its own cache.
class InstalledFonts : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = testing::fresh_directory("installed");
    testing::write_lists(dir_, "中\n国\n");
    fs::create_directories(dir_ / "fonts" / "cjk");
    testing::write_file(dir_ / "fonts" / "alpha.ttf", font_of(u"Alpha Sans"));
    // One face known by an English and a Chinese family name.
    testing::write_file(dir_ / "fonts" / "cjk" / "source.otf",
                        font_named({{3, 1, 0x409, 1, u"Source Test"},
                                    {3, 1, 0x804, 1, u"思源测试"},
                                    {3, 1, 0x409, 2, u"Regular"}}));
    testing::write_file(dir_ / "fonts" / "pair.ttc",
                        testing::collection({font_of(u"Gamma"), font_of(u"Delta")}));
    testing::write_file(dir_ / "fonts" / "notes.txt", std::string("not a font\n"));
    const auto config = dir_ / "fonts.conf";
    testing::write_file(config, "<?xml version=\"1.0\"?>\n<fontconfig>\n<dir>" +
                                    path_text(dir_ / "fonts") + "</dir>\n<cachedir>" +
                                    path_text(dir_ / "cache") + "</cachedir>\n</fontconfig>\n");
    const char* old = std::getenv("FONTCONFIG_FILE");
    if (old) old_config_ = old;
    setenv("FONTCONFIG_FILE", config.c_str(), 1);
  }
  void TearDown() override {
    if (old_config_) {
      setenv("FONTCONFIG_FILE", old_config_->c_str(), 1);
    } else {
      unsetenv("FONTCONFIG_FILE");
    }
  }
  std::string font(const std::string& name) const { return path_text(dir_ / "fonts" / name); }

  fs::path dir_;
  std::optional<std::string> old_config_;
};

TEST_F(InstalledFonts, FamiliesAreFoundByAnyOfTheirNamesInAnyLetterCase) {
  struct family_case {
    std::string family;
    std::vector<std::string> faces;
  };
  const std::vector<family_case> cases{
      {"Alpha Sans", {font("alpha.ttf") + "|0|Alpha Sans Regular"}},
      {"alpha SANS", {font("alpha.ttf") + "|0|Alpha Sans Regular"}},
      {"思源测试", {font("cjk/source.otf") + "|0|Source Test Regular"}},
      {"source test", {font("cjk/source.otf") + "|0|Source Test Regular"}},
      {"Delta", {font("pair.ttc") + "|1|Delta Regular"}},
  };
  for (const auto& c : cases) {
    const auto result = run_cli(dir_, {"--csv", "--family", c.family});
    EXPECT_EQ(result.exit_code, 0) << c.family << ": " << result.err;
    EXPECT_EQ(faces_of(result.out), c.faces) << c.family;
  }
  // Not a part of a name, nor a name without its spaces.
  for (const std::string unknown : {"Alpha", "AlphaSans"}) {
    const auto result = run_cli(dir_, {"--family", unknown});
    EXPECT_EQ(result.exit_code, 1) << unknown;
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "korvasto-cli: no installed font has the family name " + unknown +
                              "; korvasto-cli --installed counts every installed font, and "
                              "names each\n");
  }
  // One face found by name is the one face --missing needs.
  const auto missing = run_cli(dir_, {"--missing", "gbk", "--family", "Delta"});
  EXPECT_EQ(missing.exit_code, 0) << missing.err;
  EXPECT_EQ(missing.out, "国\n");
}

TEST_F(InstalledFonts, InstalledCountsEveryFaceInFileOrder) {
  const auto result = run_cli(dir_, {"--csv", "--installed"});
  EXPECT_EQ(result.exit_code, 0) << result.err;
  EXPECT_EQ(faces_of(result.out), (std::vector<std::string>{
                                      font("alpha.ttf") + "|0|Alpha Sans Regular",
                                      font("cjk/source.otf") + "|0|Source Test Regular",
                                      font("pair.ttc") + "|0|Gamma Regular",
                                      font("pair.ttc") + "|1|Delta Regular",
                                  }));
  // The face of --family is not counted again by --installed.
  const auto both = run_cli(dir_, {"--csv", "--family", "gamma", "--installed"});
  EXPECT_EQ(faces_of(both.out).size(), 4u);
}

// A style picks one face of a family; a link beside a font is not a second
// font.
TEST_F(InstalledFonts, AStyleOfAFamilyAndAFileReachedByALink) {
  testing::write_file(dir_ / "fonts" / "gamma-bold.ttf",
                      font_named({{3, 1, 0x409, 1, u"Gamma"}, {3, 1, 0x409, 2, u"Bold"}}));
  fs::create_symlink("alpha.ttf", dir_ / "fonts" / "link.ttf");
  struct family_case {
    std::string family;
    std::vector<std::string> faces;
  };
  const std::vector<family_case> cases{
      {"Gamma", {font("gamma-bold.ttf") + "|0|Gamma Bold", font("pair.ttc") + "|0|Gamma Regular"}},
      {"gamma:bold", {font("gamma-bold.ttf") + "|0|Gamma Bold"}},
      {"Gamma:Regular", {font("pair.ttc") + "|0|Gamma Regular"}},
      {"Alpha Sans", {font("alpha.ttf") + "|0|Alpha Sans Regular"}},
  };
  for (const auto& c : cases) {
    const auto result = run_cli(dir_, {"--csv", "--family", c.family});
    EXPECT_EQ(result.exit_code, 0) << c.family << ": " << result.err;
    EXPECT_EQ(faces_of(result.out), c.faces) << c.family;
  }
  const auto no_style = run_cli(dir_, {"--family", "Gamma:Italic"});
  EXPECT_EQ(no_style.exit_code, 1);
  EXPECT_EQ(no_style.err,
            "korvasto-cli: the family Gamma has no style Italic; its styles are Bold, Regular\n");
  EXPECT_EQ(run_cli(dir_, {"--missing", "gbk", "--family", "Gamma:Bold"}).out, "国\n");
  const auto installed = faces_of(run_cli(dir_, {"--csv", "--installed"}).out);
  EXPECT_EQ(
      std::count(installed.begin(), installed.end(), font("alpha.ttf") + "|0|Alpha Sans Regular"),
      1);
  EXPECT_EQ(installed.size(), 5u);
}
#endif

#ifdef _WIN32
// The user's own font folder, where Windows puts a font installed without
// administrator rights: a font put there for the test is found by its
// family, and taken away again.
TEST(InstalledFonts, TheUsersFontFolderIsSearched) {
  const char* local = std::getenv("LOCALAPPDATA");
  ASSERT_NE(local, nullptr);
  const auto folder = path_from_text(local) / "Microsoft" / "Windows" / "Fonts";
  fs::create_directories(folder);
  const auto font = folder / "korvasto-test-family.ttf";
  testing::write_file(font, font_of(u"Korvasto Test Family"));
  const auto dir = testing::fresh_directory("installed-windows");
  testing::write_lists(dir, "中\n");
  const auto result = run_cli(dir, {"--csv", "--family", "korvasto test family"});
  fs::remove(font);
  EXPECT_EQ(result.exit_code, 0) << result.err;
  EXPECT_EQ(faces_of(result.out),
            std::vector<std::string>{path_text(font) + "|0|Korvasto Test Family Regular"});
}
#endif

TEST(FontSources, FontEndingsAndFamilyNames) {
  for (const auto* name : {"a.ttf", "A.TTF", "b.Otf", "c.ttc", "d.OTC", "e.woff", "f.WOFF2"}) {
    EXPECT_TRUE(cli::has_font_ending(name)) << name;
  }
  for (const auto* name : {"a.ttf.bak", "ttf", "a.woff3", "a.pfb", "a.", ".ttf.txt"}) {
    EXPECT_FALSE(cli::has_font_ending(name)) << name;
  }
  EXPECT_TRUE(cli::same_family("Noto Sans CJK SC", "noto sans cjk sc"));
  EXPECT_TRUE(cli::same_family("思源黑体", "思源黑体"));
  EXPECT_FALSE(cli::same_family("Noto Sans", "Noto Sans CJK SC"));
  EXPECT_FALSE(cli::same_family("NotoSans", "Noto Sans"));
}

TEST(FontSources, OptionsThatNeedOneFaceOrAFile) {
  const auto dir = testing::fresh_directory("source-options");
  const auto usage = [&](const std::vector<std::string>& args) {
    const auto result = run_cli(dir, args);
    EXPECT_EQ(result.exit_code, 2) << result.err;
    return result.err.substr(0, result.err.find('\n'));
  };
  EXPECT_EQ(usage({}),
            "korvasto-cli: give at least one font file or folder, --family NAME or --installed");
  EXPECT_EQ(usage({"--index", "1", "--installed"}),
            "korvasto-cli: --index picks a face of a file named; the installed fonts name their "
            "faces");
  EXPECT_EQ(usage({"--family"}), "korvasto-cli: --family needs a family name");
  // A folder of two fonts is two faces; one of one font is one.
  testing::write_lists(dir, "中\n国\n");
  fs::create_directories(dir / "two");
  testing::write_file(dir / "two" / "a.ttf", font_of(u"Alpha"));
  testing::write_file(dir / "two" / "b.ttf", font_of(u"Beta"));
  EXPECT_EQ(usage({"--missing", "gbk", "two"}),
            "korvasto-cli: --missing works on one face, and 2 fonts are given; name one file, one "
            "face of a file (FILE#N) or one style of a family (--family \"NAME:STYLE\")");
  fs::remove(dir / "two" / "b.ttf");
  const auto one = run_cli(dir, {"--missing", "gbk", "two"});
  EXPECT_EQ(one.exit_code, 0) << one.err;
  EXPECT_EQ(one.out, "国\n");
}

// FILE#N is face N of FILE alone, beside files whose faces are all counted;
// a file named so is that file. A file named twice is counted once.
TEST(FontSources, AFaceOfOneFileAndAFileNamedTwice) {
  const auto dir = testing::fresh_directory("source-face");
  testing::write_lists(dir, "中\n国\n");
  testing::write_file(dir / "pair.ttc",
                      testing::collection({font_of(u"Gamma"), font_of(u"Delta")}));
  testing::write_file(dir / "a.ttf", font_of(u"Alpha"));
  testing::write_file(dir / "odd#1", font_of(u"Odd"));
  const auto result =
      run_cli(dir, {"--csv", "a.ttf", "pair.ttc#1", "odd#1", "pair.ttc#1", "./a.ttf"});
  EXPECT_EQ(result.exit_code, 0) << result.err;
  EXPECT_EQ(faces_of(result.out),
            (std::vector<std::string>{"a.ttf|0|Alpha Regular", "pair.ttc|1|Delta Regular",
                                      "odd#1|0|Odd Regular"}));
  EXPECT_EQ(run_cli(dir, {"--missing", "gbk", "pair.ttc#1"}).out, "国\n");
  EXPECT_EQ(run_cli(dir, {"--missing", "gbk", "pair.ttc#5"}).exit_code, 1);
  EXPECT_EQ(run_cli(dir, {"a.ttf#1"}).exit_code, 1);
  // Not a face number: a file of that name, which there is not.
  EXPECT_EQ(run_cli(dir, {"pair.ttc#x"}).err.rfind("korvasto-cli: pair.ttc#x: cannot open", 0), 0u);
}

}  // namespace
}  // namespace korvasto
