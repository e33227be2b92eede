#include <gtest/gtest.h>

#include <algorithm>

#include "core/count_char.h"
#include "core/file_error.h"
#include "forms/json_text.h"
#include "forms/report.h"
#include "forms/terminal_text.h"
#include "tests/support/cli_output.h"
#include "tests/support/cli_runner.h"
#include "tests/support/font_builder.h"
#include "tests/support/list_files.h"

namespace korvasto {
namespace {

namespace fs = std::filesystem;

using testing::lines_of;
using testing::run_cli;

// A working directory with the lists (each holding 中 and 国) and a font
// mapping 中, 国 and U+3400.
fs::path workspace(const std::string& name) {
  const auto dir = testing::fresh_directory("cli-" + name);
  testing::write_lists(dir, "中\n国\n");
  const auto font = [](const std::string& family, testing::code_map codes) {
    return testing::font_with({{"cmap", testing::cmap_table({{3, 1, testing::format4(codes)}})},
                               {"name", testing::name_table(family, "Regular")}});
  };
  const auto first = font("Alpha", {{0x3400, 1}, {0x4E2D, 2}, {0x56FD, 3}});
  testing::write_file(dir / "font.ttf", first);
  testing::write_file(dir / "font.woff", testing::woff(first));
  testing::write_file(dir / "pair.ttc", testing::collection({first, font("Beta", {{0x2F00, 1}})}));
  return dir;
}

TEST(Cli, PrintsEveryRowInCatalogueOrder) {
  const auto dir = workspace("text");
  const auto result = run_cli(dir, {"font.ttf"});
  ASSERT_EQ(result.exit_code, 0) << result.err;
  EXPECT_EQ(result.err, "");
  const auto rows = lines_of(result.out);
  // The heading, then a line for every set and every block, the catalogue's
  // first, each in the catalogue's order.
  ASSERT_GT(rows.size(), set_row_total + block_row_total);
  EXPECT_EQ(rows[0], "font.ttf: Alpha Regular");
  for (std::size_t i = 0; i < set_row_total; ++i) {
    EXPECT_TRUE(rows[1 + i].starts_with(std::string(set_rows[i].name) + " ")) << rows[1 + i];
  }
  for (std::size_t i = 0; i < block_row_total; ++i) {
    const auto& line = rows[1 + set_row_total + i];
    EXPECT_TRUE(line.starts_with(std::string(block_rows[i].name) + " ")) << line;
  }
  // Counts and sizes by row: both of a list's two entries are mapped, so
  // nothing of it is missing.
  const struct {
    std::string_view name, count;
  } counted[] = {
      {"GB/T 2312", " 2 /  6763  ████████████████████ 100.0%"},
      {"GB 18030", " 3 / 27581"},
      {"GB 18030-2022 Level 1", " 3 / 27570"},
      {"通用规范汉字表 Level 2", " 2 /  3000"},
      {"CJK Unified Ideographs Extension J", " 0 /  4298"},
      {"Halfwidth and Fullwidth Forms", " 0 /   225"},
  };
  for (const auto& row : counted) {
    const auto line = testing::row_line(result.out, row.name);
    EXPECT_NE(line.find(row.count), std::string::npos) << row.name << ": " << line;
  }
  // Each list holds two characters: every set with a list is named, and level
  // 2, which holds level 1 and the two of 通用规范汉字表. Level 3 takes in the
  // 196 that level 2 has beyond level 1 with Extensions B to F.
  const auto note = testing::line_starting(result.out, "Note: bars and percentages");
  EXPECT_TRUE(
      note.starts_with("Note: bars and percentages are of the entries that can count: "
                       "GB/T 2312 2, GB/T 12345 2, GBK 2, 通用规范汉字表 2, "))
      << note;
  for (const auto named : {", 香港增补字符集 2, ", ", GB 18030-2022 Level 2 27570, ",
                           ", 通用规范汉字表 Level 2 2, ", ", 通用规范汉字表 Level 3 2",
                           ", HKSCS-2016 2, ", ", CNS 11643 plane 2 2, ", ", Adobe-CNS1-7 2."}) {
    EXPECT_NE(note.find(named), std::string::npos) << named << " in " << note;
  }
  // The code pages end the report: the font has no 'OS/2', yet maps all of
  // each list, so it covers 936 and 950 and declares neither.
  const auto pages = std::find(rows.begin(), rows.end(),
                               "Code pages: the font has no 'OS/2' table, so it declares none.");
  ASSERT_NE(pages, rows.end());
  const std::vector<std::string> page_lines(pages + 1, rows.end());
  ASSERT_EQ(page_lines.size(), 6u);
  EXPECT_EQ(page_lines[0],
            "Code page 936 (Simplified Chinese): not declared, covers all of GB/T 2312");
  EXPECT_EQ(page_lines[1],
            "  The font covers all of GB/T 2312 but does not declare code page 936, so Windows "
            "programs may not choose it for Simplified Chinese.");
  EXPECT_EQ(page_lines[2],
            "Code page 950 (Traditional Chinese): not declared, covers all of 五大码");
  EXPECT_EQ(page_lines[4], "Code page 932 (Japanese): not declared");
  EXPECT_EQ(page_lines[5], "Code page 949 (Korean): not declared");
  // Nothing stands between the rows (the compat-variants row last), the
  // note and the code pages.
  EXPECT_EQ(rows.size(), 1 + set_row_total + block_row_total + 1 + 1 + 1 + page_lines.size());

  // Every code point of the Kangxi range, 10 of them unassigned: the row keeps
  // the real count; bar and percentage are of the 214 entries, all mapped.
  testing::code_map kangxi;
  for (std::uint32_t code = 0x2F00; code <= 0x2FDF; ++code) kangxi.push_back({code, 1});
  testing::write_file(dir / "kangxi.ttf",
                      testing::font_with_cmap({{3, 1, testing::format4(kangxi)}}));
  const auto above = run_cli(dir, {"kangxi.ttf"}).out;
  // It covers neither list, and declares no code page: nothing to advise.
  EXPECT_EQ(above.find("  The font "), std::string::npos) << above;
  EXPECT_TRUE(testing::row_line(above, "Kangxi Radicals")
                  .ends_with("   224 /   214  ████████████████████ 100.0%"))
      << above;
}

TEST(Cli, JsonIsOneObjectOnOneLine) {
  const auto dir = workspace("json");
  const auto result = run_cli(dir, {"--json", "font.ttf"});
  ASSERT_EQ(result.exit_code, 0) << result.err;
  EXPECT_EQ(result.out.rfind("{\"font\": \"font.ttf\", \"sets\": [{\"key\": \"gb2312\", \"count\": "
                             "2, \"size\": 6763, \"entries\": 2, \"empty\": 0}, ",
                             0),
            0u)
      << result.out;
  EXPECT_NE(result.out.find("{\"key\": \"gb18030\", \"count\": 3, \"size\": 27581, \"entries\": "
                            "27581, \"empty\": 0}"),
            std::string::npos);
  EXPECT_NE(result.out.find("], \"blocks\": [{\"key\": \"kangxi\", \"count\": 0, \"size\": 214, "
                            "\"entries\": 214, \"empty\": 0}, "),
            std::string::npos);
  EXPECT_NE(
      result.out.find(
          "{\"key\": \"ext-a\", \"count\": 1, \"size\": 6592, \"entries\": 6592, \"empty\": 0}"),
      std::string::npos);
  EXPECT_NE(result.out.find(", {\"key\": \"ext-g\", \"count\": 0, \"size\": 4939, "
                            "\"entries\": 4939, \"empty\": 0}, {\"key\": \"ext-h\", "),
            std::string::npos);
  // The later rows follow the catalogue's.
  EXPECT_NE(result.out.find("{\"key\": \"hkscs\", \"count\": 2, \"size\": 4640, \"entries\": "
                            "2, \"empty\": 0}, {\"key\": \"gb18030-2022-1\", \"count\": 3, "
                            "\"size\": 27570, \"entries\": 27570, \"empty\": 0}, "),
            std::string::npos);
  EXPECT_NE(result.out.find("{\"key\": \"gb18030-2022-3\", \"count\": 3, \"size\": 87887, "
                            "\"entries\": 87887, \"empty\": 0}, {\"key\": \"tongyong-guifan-2\", "
                            "\"count\": 2, \"size\": 3000, \"entries\": 2, \"empty\": 0}, "),
            std::string::npos)
      << result.out;
  EXPECT_NE(result.out.find(
                "{\"key\": \"ext-j\", \"count\": 0, \"size\": 4298, \"entries\": "
                "4298, \"empty\": 0}, {\"key\": \"cjk-symbols\", \"count\": 0, \"size\": 64, "),
            std::string::npos)
      << result.out;
  EXPECT_TRUE(
      result.out.ends_with(", {\"key\": \"bopomofo-ext\", \"count\": 0, \"size\": 32, "
                           "\"entries\": 32, \"empty\": 0}], \"sequence_rows\": [{\"key\": "
                           "\"compat-variants\", \"count\": 0, \"size\": 1002}], \"index\": 0, "
                           "\"name\": \"Alpha "
                           "Regular\", \"empty_checked\": true, \"code_pages\": {\"os2\": false, "
                           "\"936\": {\"declared\": false, \"covered\": true}, \"950\": "
                           "{\"declared\": false, \"covered\": true}, \"932\": {\"declared\": "
                           "false}, \"949\": {\"declared\": false}}}\n"))
      << result.out;
  EXPECT_EQ(std::count(result.out.begin(), result.out.end(), '\n'), 1);
}

TEST(Cli, CollectionsGiveOneResultPerMemberInOrder) {
  const auto dir = workspace("collection");
  const auto json = lines_of(run_cli(dir, {"--json", "pair.ttc", "font.woff"}).out);
  ASSERT_EQ(json.size(), 3u);
  const std::vector<std::string> tails{"\"index\": 0, \"name\": \"Alpha Regular\", ",
                                       "\"index\": 1, \"name\": \"Beta Regular\", ",
                                       "\"index\": 0, \"name\": \"Alpha Regular\", "};
  for (std::size_t i = 0; i < json.size(); ++i) {
    EXPECT_NE(json[i].find(tails[i]), std::string::npos) << json[i];
  }
  EXPECT_EQ(json[0].rfind("{\"font\": \"pair.ttc\", ", 0), 0u);
  EXPECT_EQ(json[2].rfind("{\"font\": \"font.woff\", ", 0), 0u);

  const auto one = lines_of(run_cli(dir, {"--index", "1", "--csv", "pair.ttc"}).out);
  ASSERT_EQ(one.size(), 2u);
  EXPECT_EQ(one[0],
            "file,index,name,gb2312,gb12345,gbk,gb18030,tongyong-guifan,3500changyong,"
            "4808changyong,6341cichangyong,big5,hkscs,gb18030-2022-1,gb18030-2022-2,"
            "gb18030-2022-3,tongyong-guifan-2,tongyong-guifan-3,hkscs-2016,hk-glyph,cns11643-1,"
            "cns11643-2,adobe-gb1-6,adobe-cns1-7,kangxi,kangxi-sup,basic,ext-a,"
            "compat,ext-b,ext-c,ext-d,ext-e,ext-f,compat-sup,ext-g,ext-h,ext-i,ext-j,"
            "cjk-symbols,fullwidth,bopomofo,bopomofo-ext,"
            "gb2312 entries,gb12345 entries,"
            "gbk entries,gb18030 entries,tongyong-guifan entries,3500changyong entries,"
            "4808changyong entries,6341cichangyong entries,big5 entries,hkscs entries,"
            "gb18030-2022-1 entries,gb18030-2022-2 entries,gb18030-2022-3 entries,"
            "tongyong-guifan-2 entries,tongyong-guifan-3 entries,hkscs-2016 entries,"
            "hk-glyph entries,cns11643-1 entries,cns11643-2 entries,adobe-gb1-6 entries,"
            "adobe-cns1-7 entries,kangxi entries,kangxi-sup "
            "entries,basic entries,ext-a entries,compat entries,"
            "ext-b entries,ext-c entries,ext-d entries,ext-e entries,ext-f entries,"
            "compat-sup entries,ext-g entries,ext-h entries,ext-i entries,ext-j entries,"
            "cjk-symbols entries,fullwidth entries,bopomofo entries,bopomofo-ext entries,"
            "gb2312 empty,gb12345 empty,gbk empty,gb18030 empty,tongyong-guifan empty,"
            "3500changyong empty,4808changyong empty,6341cichangyong empty,big5 empty,"
            "hkscs empty,gb18030-2022-1 empty,gb18030-2022-2 empty,gb18030-2022-3 empty,"
            "tongyong-guifan-2 empty,tongyong-guifan-3 empty,hkscs-2016 empty,hk-glyph empty,"
            "cns11643-1 empty,cns11643-2 empty,adobe-gb1-6 empty,adobe-cns1-7 empty,"
            "kangxi empty,kangxi-sup empty,"
            "basic empty,ext-a empty,compat empty,ext-b empty,ext-c empty,ext-d empty,"
            "ext-e empty,ext-f empty,compat-sup empty,ext-g empty,ext-h empty,ext-i empty,"
            "ext-j empty,cjk-symbols empty,fullwidth empty,bopomofo empty,bopomofo-ext empty,"
            "cp936 declared,cp936 covered,cp950 declared,cp950 covered" +
                testing::layout_columns());
  EXPECT_EQ(one[1],
            "pair.ttc,1,Beta Regular,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,"
            "1,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,"
            "2,2,2,27581,2,2,2,2,2,2,27570,27570,87887,2,2,2,2,2,2,2,2,"
            "214,115,20989,6592,472,42718,4149,222,5762,7473,542,4939,4192,622,4298,64,225,43,32,"
            "0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,"
            "false,false,false,false" +
                testing::layout_blanks());

  const auto text = run_cli(dir, {"pair.ttc"}).out;
  EXPECT_NE(text.find("pair.ttc, face 0: Alpha Regular\n"), std::string::npos);
  EXPECT_NE(text.find("\n\npair.ttc, face 1: Beta Regular\n"), std::string::npos);
}

TEST(Cli, MissingListsWhatTheFaceLacks) {
  const auto dir = workspace("missing");
  testing::write_file(dir / "gbk-han.txt", std::string("国\n丁\n中\n一 \n丁\n"));
  struct missing_case {
    std::string key;
    std::size_t lines;
    std::string first;
    std::string last;
  };
  const std::vector<missing_case> cases{
      {"gbk", 1, "丁", "丁"},  // 中 and 国 are mapped; "一 " is no character
      {"gb18030", 20989 + 6592 - 3, "\u3401", "\u9FFC"},
      {"ext-a", 6591, "\u3401", "\u4DBF"},
      {"kangxi-sup", 115, "\u2E80", "\u2EF3"},
  };
  for (const auto& c : cases) {
    const auto result = run_cli(dir, {"--missing", c.key, "font.ttf"});
    ASSERT_EQ(result.exit_code, 0) << c.key << ": " << result.err;
    const auto lines = lines_of(result.out);
    ASSERT_EQ(lines.size(), c.lines) << c.key;
    EXPECT_EQ(lines.front(), c.first) << c.key;
    EXPECT_EQ(lines.back(), c.last) << c.key;
  }
  const auto collection = run_cli(dir, {"--missing", "gbk", "pair.ttc"});
  EXPECT_EQ(collection.exit_code, 2);
  EXPECT_EQ(run_cli(dir, {"--missing", "gbk", "--index", "1", "pair.ttc"}).out, "丁\n中\n国\n");
  const auto unknown = run_cli(dir, {"--missing", "gb9999", "font.ttf"});
  EXPECT_EQ(unknown.exit_code, 2);
  EXPECT_NE(unknown.err.find("gb2312, gb12345, gbk, gb18030"), std::string::npos) << unknown.err;
  EXPECT_NE(unknown.err.find("compat-sup, ext-g"), std::string::npos) << unknown.err;
}

TEST(Cli, AFailedFileStopsTheRunUnlessKeepGoing) {
  const auto dir = workspace("keep-going");
  testing::write_file(dir / "bad.ttf", std::string("not a font"));
  const auto stopped = run_cli(dir, {"--csv", "font.ttf", "bad.ttf", "font.woff"});
  EXPECT_EQ(stopped.exit_code, 1);
  EXPECT_EQ(lines_of(stopped.out).size(), 2u);  // header and font.ttf
  EXPECT_EQ(stopped.err.rfind("korvasto-cli: bad.ttf: cannot be read as a font", 0), 0u);

  const auto kept = run_cli(dir, {"--keep-going", "--csv", "font.ttf", "bad.ttf", "font.woff"});
  EXPECT_EQ(kept.exit_code, 1);
  const auto rows = lines_of(kept.out);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[2].rfind("font.woff,0,Alpha Regular,", 0), 0u);
  EXPECT_EQ(std::count(kept.err.begin(), kept.err.end(), '\n'), 1);
}

// Counting on several threads changes nothing a user sees: the same bytes on
// standard output and on standard error, and the same exit status, in every
// mode, with files that fail, members that fail and --keep-going.
TEST(Cli, JobsGiveTheSameOutputAsOneAtATime) {
  const auto dir = workspace("jobs");
  testing::write_file(dir / "bad.ttf", std::string("not a font"));
  const auto good = testing::read_text(dir / "font.ttf");
  const testing::bytes font(good.begin(), good.end());
  auto trio = testing::collection({font, font});
  trio.at(16) = 0x7F;  // Member 1 lies past the end of the file.
  testing::write_file(dir / "broken.ttc", trio);
  // Collections whose members are counted on several threads: all sound,
  // member 4 broken, and members 0 and 3 broken (the faces are then counted
  // another way).
  const std::vector<testing::bytes> six(6, font);
  testing::write_file(dir / "six.ttc", testing::collection(six));
  auto late = testing::collection(six);
  late.at(12 + 4 * 4) = 0x7F;
  testing::write_file(dir / "late.ttc", late);
  auto holes = testing::collection(six);
  holes.at(12) = holes.at(12 + 4 * 3) = 0x7F;
  testing::write_file(dir / "holes.ttc", holes);
  for (const std::vector<std::string>& files :
       {std::vector<std::string>{"font.ttf", "six.ttc", "pair.ttc", "broken.ttc", "font.woff",
                                 "bad.ttf", "font.ttf", "missing.ttf", "pair.ttc"},
        {"six.ttc", "late.ttc", "holes.ttc", "six.ttc", "font.ttf"}}) {
    for (const std::vector<std::string>& mode :
         {std::vector<std::string>{}, {"--json"}, {"--csv"}, {"--index", "1"}}) {
      for (const bool keep_going : {false, true}) {
        auto args = mode;
        if (keep_going) args.push_back("--keep-going");
        args.insert(args.end(), files.begin(), files.end());
        auto one = args, many = args;
        one.insert(one.begin(), {"--jobs", "1"});
        many.insert(many.begin(), {"--jobs", "3"});
        const auto expected = run_cli(dir, one);
        const auto got = run_cli(dir, many);
        const auto shown = ::testing::PrintToString(many);
        EXPECT_EQ(got.out, expected.out) << shown;
        EXPECT_EQ(got.err, expected.err) << shown;
        EXPECT_EQ(got.exit_code, expected.exit_code) << shown;
        EXPECT_NE(expected.err, "") << shown;
      }
    }
  }
}

TEST(Cli, KeepGoingGoesOnWithTheNextMemberOfACollection) {
  const auto dir = workspace("keep-going-members");
  const auto good = testing::read_text(dir / "font.ttf");
  const testing::bytes font(good.begin(), good.end());
  // Member 0 or member 1 points past the end of the file.
  for (const std::size_t broken : {0, 1}) {
    auto trio = testing::collection({font, font, font});
    trio.at(12 + 4 * broken) = 0x7F;
    testing::write_file(dir / "trio.ttc", trio);
    const auto face = "trio.ttc, face " + std::to_string(broken) + ": cannot be read as a font";

    const auto stopped = run_cli(dir, {"--csv", "trio.ttc", "font.ttf"});
    EXPECT_EQ(stopped.exit_code, 1);
    EXPECT_EQ(lines_of(stopped.out).size(), 1 + broken);  // header, faces before
    EXPECT_EQ(stopped.err.rfind("korvasto-cli: " + face, 0), 0u) << stopped.err;

    const auto kept = run_cli(dir, {"--keep-going", "--csv", "trio.ttc", "font.ttf"});
    EXPECT_EQ(kept.exit_code, 1);
    const auto rows = lines_of(kept.out);
    ASSERT_EQ(rows.size(), 4u) << kept.out;
    EXPECT_EQ(rows[1].rfind(broken == 0 ? "trio.ttc,1," : "trio.ttc,0,", 0), 0u) << rows[1];
    EXPECT_EQ(rows[2].rfind("trio.ttc,2,", 0), 0u) << rows[2];
    EXPECT_EQ(rows[3].rfind("font.ttf,0,", 0), 0u) << rows[3];
    EXPECT_EQ(kept.err.rfind("korvasto-cli: " + face, 0), 0u) << kept.err;
    EXPECT_EQ(std::count(kept.err.begin(), kept.err.end(), '\n'), 1) << kept.err;
  }
}

// A CFF2 font, of the kind whose faces were once said to be none after it
// was opened, which printed nothing and exited 0: counted in every form.
TEST(Cli, ACff2FontIsCountedInEveryForm) {
  const auto font = fs::path(KORVASTO_TEST_DATA) / "empty-glyphs-cff2.otf";
  // Run elsewhere, so that the repository's lists folder is left as it is.
  const auto dir = testing::fresh_directory("cli-cff2");
  const std::vector<std::string> lists{"--lists", KORVASTO_LISTS};
  const auto run = [&](std::vector<std::string> args) {
    args.insert(args.begin(), lists.begin(), lists.end());
    return run_cli(dir, args);
  };
  const auto text = run({path_text(font)});
  ASSERT_EQ(text.exit_code, 0) << text.err;
  EXPECT_NE(text.out.find("Empty Glyphs CFF2 Regular\nGB/T 2312 "), std::string::npos) << text.out;
  EXPECT_NE(text.out.find("\nCJK Unified Ideographs                         7 / 20989"),
            std::string::npos)
      << text.out;
  const auto json = run({"--json", path_text(font)});
  ASSERT_EQ(json.exit_code, 0) << json.err;
  EXPECT_NE(json.out.find("\"basic\", \"count\": 7, \"size\": 20989"), std::string::npos)
      << json.out;
  const auto csv = run({"--csv", path_text(font)});
  ASSERT_EQ(csv.exit_code, 0) << csv.err;
  EXPECT_EQ(lines_of(csv.out).size(), 2u) << csv.out;
}

TEST(Cli, HelpNamesEveryOption) {
  const auto dir = workspace("help");
  const auto help = run_cli(dir, {"--help"});
  EXPECT_EQ(help.exit_code, 0);
  for (const char* option :
       {"--lists",   "--json",         "--csv",        "--html", "--index",     "--missing",
        "--empty",   "--code-points",  "--keep-going", "--jobs", "--family",    "--installed",
        "--chars",   "--has",          "--rank",       "--diff", "--check-cff", "--markdown",
        "--require", "--require-kept", "--badge",      "--help", "--version"}) {
    EXPECT_NE(help.out.find(std::string("  ") + option), std::string::npos) << option;
  }
  // Every key, sets then blocks, each group in catalogue order.
  auto at = help.out.find("\n  sets:\n");
  for (const auto& [key, size] : cjk_count) {
    const auto next = help.out.find("\n    " + std::string(key) + "  ");
    EXPECT_LT(at, next) << key;
    at = next;
  }
  EXPECT_LT(at, help.out.find("\n  blocks:\n"));
  at = help.out.find("\n  blocks:\n");
  for (const auto& [key, size] : unicode_count) {
    const auto next = help.out.find("\n    " + std::string(key) + "  ");
    EXPECT_LT(at, next) << key;
    at = next;
  }
  EXPECT_NE(at, std::string::npos);
  for (const char* status : {"\n  0  ", "\n  1  ", "\n  2  a usage error\n"}) {
    EXPECT_NE(help.out.find(status, help.out.find("\nExit status:\n")), std::string::npos)
        << status;
  }
  EXPECT_EQ(run_cli(dir, {"--version"}).out.rfind("korvasto-cli ", 0), 0u);
  // The folder it names is shown as the text heading's names are.
  EXPECT_NE(run_cli(dir, {"--help", "--lists", "x\x1b[2J"}).out.find("x\\x1b[2J (given"),
            std::string::npos);
}

TEST(Cli, ListsComeFromTheGivenDirectory) {
  const auto dir = workspace("lists");
  const auto elsewhere = testing::fresh_directory("cli-lists-elsewhere");
  fs::copy_file(dir / "font.ttf", elsewhere / "font.ttf");
  EXPECT_EQ(run_cli(elsewhere, {"font.ttf"}).exit_code, 1);
  const auto result = run_cli(elsewhere, {"--lists", path_text(dir), "font.ttf"});
  EXPECT_EQ(result.exit_code, 0) << result.err;
}

// On Windows the arguments arrive as UTF-16 and must not pass through the
// ANSI code page, where 字体 does not exist.
TEST(Cli, PathsOutsideAsciiOpen) {
  const auto dir = workspace("lists-字体");
  const auto fonts = dir / u8"字体";
  fs::create_directory(fonts);
  fs::copy_file(dir / "font.ttf", fonts / u8"字体.ttf");
  const auto elsewhere = testing::fresh_directory("cli-elsewhere-字体");
  const auto font = path_text(fonts / u8"字体.ttf");
  const auto result = run_cli(elsewhere, {"--lists", path_text(dir), "--csv", font});
  EXPECT_EQ(result.exit_code, 0) << result.err;
  EXPECT_EQ(lines_of(result.out).at(1).rfind(font + ",0,Alpha Regular,", 0), 0u) << result.out;
}

TEST(Cli, FailuresAreOneLineNamingTheFile) {
  const auto dir = workspace("errors");
  testing::write_file(dir / "text.ttf", std::string("hello\n"));
  const auto no_big5 = workspace("errors-no-big5");
  fs::remove(no_big5 / "big5-han.txt");
  struct error_case {
    std::vector<std::string> args;
    int exit_code;
    std::string err_start;
  };
  const std::vector<error_case> cases{
      {{"--lists", path_text(no_big5), "font.ttf"},
       1,
       "korvasto-cli: " + path_text(no_big5 / "big5-han.txt") + ": cannot open: "},
      {{"missing.ttf"}, 1, "korvasto-cli: missing.ttf: cannot open: "},
      {{"text.ttf"}, 1, "korvasto-cli: text.ttf: cannot be read as a font: "},
      {{}, 2, "korvasto-cli: "},
      {{"--bogus", "font.ttf"},
       2,
       "korvasto-cli: unknown option --bogus\nTry 'korvasto-cli --help'.\n"},
      {{"--lists"}, 2, "korvasto-cli: --lists needs a directory\n"},
      {{"--lists", "", "font.ttf"},
       2,
       "korvasto-cli: --lists needs a directory, not an empty name\n"},
      {{"--index", "x", "font.ttf"}, 2, "korvasto-cli: --index needs a face number"},
      {{"--json", "--csv", "font.ttf"}, 2, "korvasto-cli: give --json or --csv, not both"},
      {{"--json", "--missing", "gbk", "font.ttf"}, 2, "korvasto-cli: --missing prints text"},
      {{"--missing", "ext-a", "--csv", "font.ttf"}, 2, "korvasto-cli: --missing prints text"},
      // A terminal shows control characters in arguments and file names as
      // escapes, never obeys them.
      {{"--index", "\x1b[2J\n", "font.ttf"},
       2,
       "korvasto-cli: --index needs a face number (0, 1, ...), not \\x1b[2J\\x0a\nTry "
       "'korvasto-cli --help'.\n"},
      {{"no\x1b]0;x\x07\xC2\x9B.ttf"},
       1,
       "korvasto-cli: no\\x1b]0;x\\x07\\xc2\\x9b.ttf: cannot open: "},
      {{"--index", "2", "pair.ttc"}, 1, "korvasto-cli: pair.ttc: has no face 2 (it holds 2)"},
      // Nor do bidirectional controls reorder what the terminal shows.
      {{"\xE2\x80\xAE"
        "ftt.ttf\xE2\x80\xA8"},
       1,
       "korvasto-cli: \\u202Eftt.ttf\\u2028: cannot open: "},
      {{"--jobs", "0", "font.ttf"}, 2, "korvasto-cli: --jobs needs a number of files"},
      {{"--jobs", "x", "font.ttf"}, 2, "korvasto-cli: --jobs needs a number of files"},
      {{"--jobs"}, 2, "korvasto-cli: --jobs needs a number of files to count at a time\n"},
  };
  for (const auto& c : cases) {
    const auto result = run_cli(dir, c.args);
    const std::string shown = ::testing::PrintToString(c.args);
    EXPECT_EQ(result.exit_code, c.exit_code) << shown;
    EXPECT_EQ(result.out, "") << shown;
    EXPECT_EQ(result.err.rfind(c.err_start, 0), 0u) << shown << ": " << result.err;
    // One line, and for a usage error a second pointing at --help.
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), c.exit_code) << result.err;
    if (c.exit_code == 2) {
      EXPECT_TRUE(result.err.ends_with("\nTry 'korvasto-cli --help'.\n")) << result.err;
    }
  }
}

// Only the text heading is escaped; JSON and CSV carry the name as UTF-8,
// each byte that is not UTF-8 as U+FFFD.
TEST(Cli, TextEscapesControlCharactersInTheHeading) {
#ifdef _WIN32
  GTEST_SKIP() << "file names cannot hold control characters here";
#else
  const auto dir = workspace("terminal");
  const std::string name = "a\x1b[2Jb\nc\xFF.ttf";
  testing::write_file(
      dir / name,
      testing::font_with({{"cmap", testing::cmap_table({{3, 1, testing::format4({{0x4E2D, 1}})}})},
                          {"name", testing::name_table("Al\x1b[31mpha", "Regular")}}));
  const auto text = run_cli(dir, {name});
  ASSERT_EQ(text.exit_code, 0) << text.err;
  EXPECT_EQ(lines_of(text.out).front(), "a\\x1b[2Jb\\x0ac\\xff.ttf: Al\\x1b[31mpha Regular");
  const auto json = run_cli(dir, {"--json", name}).out;
  EXPECT_EQ(json.rfind("{\"font\": \"a\\u001b[2Jb\\u000ac\xEF\xBF\xBD.ttf\"", 0), 0u) << json;
  EXPECT_NE(json.find("\"name\": \"Al\\u001b[31mpha Regular\", "), std::string::npos) << json;
  EXPECT_NE(run_cli(dir, {"--csv", name})
                .out.find("\n\"a\x1b[2Jb\nc\xEF\xBF\xBD.ttf\",0,Al\x1b[31mpha Regular,"),
            std::string::npos);
#endif
}

TEST(TextReport, NotesOnlyTheSetsWhoseEntriesDifferFromTheirSize) {
  counted_face face{"font.ttf", 0, 1, "", {}, {}, {}, {}, {}, {}, 0, {}, {}};
  for (std::size_t i = 0; i < set_row_total; ++i) face.entries.sets[i].second = set_rows[i].size;
  // The heading, every set and block row, the compat-variants row, then the
  // code pages: no 'OS/2' and four code pages.
  EXPECT_EQ(lines_of(forms::text_report(face)).size(), 1 + set_row_total + block_row_total + 6);
  face.entries.sets[position_of(cjk_count, "big5")].second = 13062;
  EXPECT_NE(forms::text_report(face).find(
                " 0.0%\nNote: bars and percentages are of the entries that can count: 五大码 "
                "13062.\nCode pages: "),
            std::string::npos);
}

// A count that reaches the size while entries are missing reads below 100%:
// big5 at 13058 of its 13062 entries, "basic" at 20989 with three of them
// code points Unicode 13.0 leaves unassigned.
TEST(TextReport, OnlyNothingMissingReadsComplete) {
  counted_face face{"font.ttf", 0, 1, "", {}, {}, {}, {}, {}, {}, 0, {}, {}};
  for (std::size_t i = 0; i < set_row_total; ++i) {
    face.entries.sets[i] = {set_rows[i].key, set_rows[i].size};
  }
  for (std::size_t i = 0; i < block_row_total; ++i) {
    face.entries.blocks[i] = {block_rows[i].key, block_rows[i].size};
  }
  const auto big5 = row_position(set_rows, "big5");
  const auto basic = row_position(block_rows, "basic");
  face.entries.sets[big5].second = 13062;
  face.counts.cjk_char_count[big5].second = 13058;
  face.counts.unicode_char_count[basic].second = 20989;
  face.counts.unassigned_count[basic].second = 3;
  face.counts.cjk_char_count[row_position(set_rows, "gb18030")].second = 20989;
  const auto rows = lines_of(forms::text_report(face));
  ASSERT_EQ(rows.at(1 + set_row_total + basic).rfind("CJK Unified Ideographs ", 0), 0u);
  EXPECT_TRUE(rows.at(9).ends_with("13058 / 13058  ███████████████████░  99.9%")) << rows.at(9);
  EXPECT_TRUE(rows.at(4).ends_with("20989 / 27581  ███████████████░░░░░  76.0%")) << rows.at(4);
  const auto& basic_row = rows.at(1 + set_row_total + basic);
  EXPECT_TRUE(basic_row.ends_with("20989 / 20989  ███████████████████░  99.9%")) << basic_row;
}

TEST(CoverageBar, RoundsDownSoThatOnlyNothingMissingIsFull) {
  struct bar_case {
    std::size_t count;
    std::size_t size;
    std::size_t cells;
    std::string percent;
  };
  const std::vector<bar_case> cases{
      {0, 6763, 0, "  0.0%"},     {1, 3, 6, " 33.3%"},          {2, 3, 13, " 66.6%"},
      {39, 40, 19, " 97.5%"},     {42711, 42718, 19, " 99.9%"}, {42718, 42718, 20, "100.0%"},
      {5401, 4808, 20, "112.3%"}, {224, 214, 20, "104.6%"},
  };
  for (const auto& c : cases) {
    std::string bar;
    for (std::size_t i = 0; i < 20; ++i) bar += i < c.cells ? "█" : "░";
    EXPECT_EQ(forms::coverage_bar(c.count, c.size), bar + " " + c.percent)
        << c.count << " / " << c.size;
  }
}

TEST(TerminalText, EscapesControlCharactersAndBytesThatAreNotUtf8) {
  const std::vector<std::pair<std::string, std::string>> cases{
      {"宋体 Regular, C:\\fonts\\a.ttf \xC2\xA0", "宋体 Regular, C:\\fonts\\a.ttf \xC2\xA0"},
      {"\x1b[2J\n\t\x7f", "\\x1b[2J\\x0a\\x09\\x7f"},
      {std::string("a\0b", 3), "a\\x00b"},
      {"\xC2\x80\xC2\x9B\xC2\x9F", "\\xc2\\x80\\xc2\\x9b\\xc2\\x9f"},  // C1
      {"\x9B\xFF\xE4\xB8", "\\x9b\\xff\\xe4\\xb8"},                    // not UTF-8
  };
  for (const auto& [text, shown] : cases) EXPECT_EQ(forms::terminal_text(text), shown) << shown;
}

TEST(JsonString, EscapesAndKeepsTheOutputUtf8) {
  EXPECT_EQ(forms::json_string("a\"b\\c\n字"), "\"a\\\"b\\\\c\\u000a字\"");
  EXPECT_EQ(forms::json_string("bad\xFF\xE4\xB8"), "\"bad\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\"");
}

}  // namespace
}  // namespace korvasto
