// korvasto-cli against fonts and lists that are broken or strange. A broken
// input must end the run with exit 1, one line on stderr naming the file and
// nothing on stdout; a valid but strange one must give the right counts. Each
// run is bounded by `timeout`, so a hang fails instead of stalling the suite.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <algorithm>
#include <array>
#include <functional>
#include <optional>
#include <regex>
#include <stdexcept>

#include "core/count_char.h"
#include "tests/support/cli_output.h"
#include "tests/support/cli_runner.h"
#include "tests/support/font_builder.h"
#include "tests/support/list_files.h"
#include "tests/support/woff_builder.h"

namespace korvasto {
namespace {

namespace fs = std::filesystem;
using testing::bytes;
using testing::find_table;
using testing::get32;
using testing::set32;
using testing::woff2_with_zeros;
using testing::woff_with_zeros;

constexpr const char* real_font = "/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf";

bytes read_bytes(const fs::path& path) {
  const auto text = testing::read_text(path);
  return {text.begin(), text.end()};
}

// Runs `korvasto-cli --json FONT` in `dir`.
testing::cli_result run_cli(const fs::path& dir, const std::string& font) {
  return testing::run_cli(dir, {"--json", font});
}

// The 22 counts of the catalogue's rows in a JSON report: ten sets, then
// twelve blocks; the later rows are left out.
std::vector<std::size_t> counts_of(const std::string& json) {
  std::vector<std::size_t> counts;
  for (const auto& [key, row] : testing::json_rows(json)) {
    if (lookup(cjk_count, key) || lookup(unicode_count, key)) counts.push_back(row.count);
  }
  return counts;
}

// A 'cmap' holding one subtable, then changed by `patch` (offsets from the
// start of the subtable, which the one record points at).
bytes font_with_patched_cmap(const bytes& subtable, const std::function<void(bytes&)>& patch,
                             std::uint16_t glyphs = 64) {
  auto cmap = testing::cmap_table({{3, 10, subtable}});
  bytes part(cmap.begin() + get32(cmap, 8), cmap.end());
  patch(part);
  std::copy(part.begin(), part.end(), cmap.begin() + get32(cmap, 8));
  return testing::font_with({{"cmap", cmap}}, glyphs);
}

// The same font with its 'cmap' moved to the end of the file, so that cutting
// the file cuts the 'cmap' and nothing else.
bytes with_cmap_last(bytes font) {
  const std::size_t tables = (font.at(4) << 8) | font.at(5);
  for (std::size_t i = 0; i < tables; ++i) {
    const std::size_t record = 12 + 16 * i;
    if (std::equal(font.begin() + record, font.begin() + record + 4, "cmap")) {
      const auto [at, length] = find_table(font, "cmap");
      const bytes cmap(font.begin() + at, font.begin() + at + length);
      set32(font, record + 8, static_cast<std::uint32_t>(font.size()));
      font.insert(font.end(), cmap.begin(), cmap.end());
    }
  }
  return font;
}

// Expected counts: sets (gb18030 included) then blocks, in catalogue order.
using counts = std::vector<std::size_t>;

counts block_counts(const std::array<std::size_t, block_total>& blocks, std::size_t in_lists) {
  counts all(set_total, in_lists);
  all[3] = blocks[2] + blocks[3];  // gb18030: basic plus ext-a
  all.insert(all.end(), blocks.begin(), blocks.end());
  return all;
}

std::array<std::size_t, block_total> every_code_of_each_block() {
  std::array<std::size_t, block_total> sizes{};
  for (std::size_t i = 0; i < block_total; ++i) {
    sizes[i] = unicode_range[i].last - unicode_range[i].first + 1;
  }
  return sizes;
}

// Stands for standard output as the failing file; its cases write to a device
// that is always full.
const std::string standard_output = "standard output";
const fs::path full_device = "/dev/full";

struct bad_input {
  std::string name;
  // Writes the font (and may rewrite lists) in the directory; returns the
  // font's name, or nothing to skip the case.
  std::function<std::optional<std::string>(const fs::path& dir)> make;
  // The file the error must name; empty: the font.
  std::string failing_file;
  // Counts when the input is valid, however strange.
  std::optional<counts> expected;
  // What the error line must say after the file's name; empty: anything.
  std::string reason = {};
};

std::ostream& operator<<(std::ostream& out, const bad_input& input) { return out << input.name; }

std::string write_font(const fs::path& dir, const bytes& font) {
  testing::write_file(dir / "font.ttf", font);
  return "font.ttf";
}

// A font mapping 一, 中 and 国; the lists hold 中 and 国.
bytes plain_font() {
  return testing::font_with_cmap(
      {{3, 1, testing::format4({{0x4E00, 1}, {0x4E2D, 2}, {0x56FD, 3}})}});
}

std::optional<std::string> truncated_real_font(
    const fs::path& dir, const std::function<std::size_t(std::size_t, std::size_t)>& at) {
  if (!fs::exists(real_font)) return std::nullopt;
  auto font = read_bytes(real_font);
  const auto [cmap, length] = find_table(font, "cmap");
  font.resize(at(cmap, length));
  return write_font(dir, font);
}

// `subtables` format 4 subtables, each one segment over U+0000-FFFE whose
// glyph ids all come from one shared array, every id past the font's 64
// glyphs: each subtable makes a reader look up all 65,535 again.
bytes cmap_sharing_one_glyph_array(std::size_t subtables) {
  const std::size_t header = 4 + 8 * subtables, each = 24, array = header + each * subtables;
  bytes cmap(array + 2 * 0xFFFF, 0);
  const auto put16 = [&](std::size_t at, std::uint32_t value) {
    cmap.at(at) = static_cast<std::uint8_t>(value >> 8);
    cmap.at(at + 1) = static_cast<std::uint8_t>(value);
  };
  put16(2, static_cast<std::uint32_t>(subtables));
  for (std::size_t i = 0; i < subtables; ++i) {
    const std::size_t at = header + each * i;
    put16(4 + 8 * i, 3);
    put16(6 + 8 * i, 1);
    set32(cmap, 8 + 8 * i, static_cast<std::uint32_t>(at));
    put16(at, 4);
    put16(at + 2, static_cast<std::uint32_t>(each));
    put16(at + 6, 2);        // one segment
    put16(at + 8, 2);        // searchRange
    put16(at + 14, 0xFFFE);  // end code; start code and delta stay 0
    put16(at + 22, static_cast<std::uint32_t>(array - (at + 22)));
  }
  for (std::size_t i = array; i < cmap.size(); i += 2) put16(i, 0x1000);
  return cmap;
}

// A FIFO that nothing writes to: opening it for reading waits for a writer.
std::optional<std::string> make_fifo(const fs::path& path) {
#ifdef _WIN32
  (void)path;
  return std::nullopt;
#else
  if (mkfifo(path.c_str(), 0600) != 0) return std::nullopt;
  return path.filename().string();
#endif
}

const std::vector<bad_input> bad_inputs{
    {"EmptyFile", [](const fs::path& dir) { return write_font(dir, {}); }, "", {}},
    {"DirectoryAsFont",
     [](const fs::path& dir) -> std::optional<std::string> {
       fs::create_directory(dir / "folder.ttf");
       return "folder.ttf";
     },
     "folder.ttf",
     {},
     "is a folder holding no font file (.ttf, .otf, .ttc, .otc, .woff, .woff2)\n"},
    {"CollectionWithItsFirstMemberPastTheEnd",
     [](const fs::path& dir) {
       auto pair = testing::collection({plain_font(), plain_font()});
       set32(pair, 12, 0x7FFFFFF0);
       testing::write_file(dir / "pair.ttc", pair);
       return std::optional<std::string>("pair.ttc");
     },
     "pair.ttc, face 0",
     {},
     "cannot be read as a font: "},
    {"CollectionOfNoFace",
     // A file that yields no face is an error, never a run that prints nothing.
     [](const fs::path& dir) {
       auto none = testing::collection({plain_font()});
       set32(none, 8, 0);
       testing::write_file(dir / "none.ttc", none);
       return std::optional<std::string>("none.ttc");
     },
     "",
     {},
     "the collection holds no face\n"},
    {"FontOfOnlyCmapAndHead",
     // Only the tables read can fail a font: without 'hhea', 'hmtx' and
     // outlines it is counted, and without 'maxp' every glyph id counts.
     [](const fs::path& dir) {
       const auto cmap = testing::cmap_table(
           {{3, 1, testing::format4({{0x4E00, 1}, {0x4E2D, 2}, {0x56FD, 3000}})}});
       return write_font(dir, testing::font_with({{"cmap", cmap},
                                                  {"hhea", {}},
                                                  {"hmtx", {}},
                                                  {"maxp", {}},
                                                  {"loca", {}},
                                                  {"glyf", {}}}));
     },
     "", block_counts({0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 2)},
    {"FifoAsFont",
     [](const fs::path& dir) { return make_fifo(dir / "fifo.ttf"); },
     "fifo.ttf",
     {},
     "is a FIFO, not a regular file\n"},
    {"DeviceAsFont",
     [](const fs::path&) -> std::optional<std::string> {
       if (!fs::exists("/dev/zero")) return std::nullopt;
       return "/dev/zero";
     },
     "/dev/zero",
     {},
     "is a device, not a regular file\n"},
    {"TextNamedTtf",
     [](const fs::path& dir) {
       testing::write_file(dir / "font.ttf", std::string("中\n国\nnot a font at all\n"));
       return std::optional<std::string>("font.ttf");
     },
     "",
     {}},
    {"RealFontCutInItsHeader",
     [](const fs::path& dir) { return truncated_real_font(dir, [](auto, auto) { return 12; }); },
     "",
     {}},
    {"RealFontCutInItsTableDirectory",
     [](const fs::path& dir) { return truncated_real_font(dir, [](auto, auto) { return 100; }); },
     "",
     {}},
    {"RealFontCutBeforeItsCmap",
     [](const fs::path& dir) { return truncated_real_font(dir, [](auto at, auto) { return at; }); },
     "",
     {}},
    {"RealFontCutInsideItsCmap",
     [](const fs::path& dir) {
       return truncated_real_font(dir, [](auto at, auto length) { return at + length / 2; });
     },
     "",
     {}},
    {"RealFontCutOneByteShortOfItsCmapEnd",
     [](const fs::path& dir) {
       return truncated_real_font(dir, [](auto at, auto length) { return at + length - 1; });
     },
     "",
     {}},
    {"CmapCutShortByTheEndOfTheFile",
     [](const fs::path& dir) {
       auto font = with_cmap_last(testing::font_with_cmap(
           {{3, 1, testing::format4({{0x4E00, 1}})},
            {3, 10, testing::format12({{0x4E00, 0x4E2D, 1}, {0x20000, 0x20010, 1}})}}));
       font.resize(font.size() - 12);  // Into the last group.
       return write_font(dir, font);
     },
     "",
     {}},
    {"SubtableOffsetPastTheEndOfTheFile",
     [](const fs::path& dir) {
       auto cmap = testing::cmap_table({{3, 1, testing::format4({{0x4E2D, 1}})}});
       set32(cmap, 8, 0x7FFFFFF0);
       return write_font(dir, testing::font_with({{"cmap", cmap}}));
     },
     "",
     {}},
    {"GoodSubtableThenOneWithItsOffsetPastTheEnd",
     [](const fs::path& dir) {
       auto cmap = testing::cmap_table({{3, 1, testing::format4({{0x4E2D, 1}})},
                                        {3, 10, testing::format12({{0x4E00, 0x4E00, 1}})}});
       set32(cmap, 16, 0xFFFFFFF0);
       return write_font(dir, testing::font_with({{"cmap", cmap}}));
     },
     "",
     {}},
    {"DroppedSubtableLikeTheKeptOneAfterIt",
     // The error must name subtable 1, the one FreeType dropped.
     [](const fs::path& dir) {
       auto broken = testing::format4({{0x4E00, 1}});
       broken[6] = 0xFF;  // More segments than it holds.
       return write_font(
           dir, testing::font_with_cmap({{3, 1, broken}, {3, 1, testing::format4({{0x4E2D, 1}})}}));
     },
     "",
     {},
     "'cmap' subtable 1 (platform 3, encoding 1, format 4) cannot be decoded\n"},
    {"CmapClaimingMoreRecordsThanItHolds",
     // The records that fit are read, as FreeType reads them: here the
     // subtable's own bytes, as records of platform 4 and others that hold
     // no Unicode map and are skipped.
     [](const fs::path& dir) {
       auto cmap = testing::cmap_table({{3, 1, testing::format4({{0x4E2D, 1}})}});
       cmap[2] = cmap[3] = 0xFF;
       return write_font(dir, testing::font_with({{"cmap", cmap}}));
     },
     "", block_counts({0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 1)},
    {"Format12Claiming2To31Groups",
     [](const fs::path& dir) {
       return write_font(dir,
                         font_with_patched_cmap(testing::format12({{0x4E00, 0x4E2D, 1}}),
                                                [](bytes& sub) { set32(sub, 12, 0x80000000); }));
     },
     "",
     {}},
    {"Format12WithItsLengthClaiming4GiB",
     [](const fs::path& dir) {
       return write_font(dir,
                         font_with_patched_cmap(testing::format12({{0x4E00, 0x4E2D, 1}}),
                                                [](bytes& sub) { set32(sub, 4, 0xFFFFFFF0); }));
     },
     "",
     {}},
    {"Format13CoveringEveryCode",
     [](const fs::path& dir) {
       return write_font(
           dir, testing::font_with_cmap({{3, 10, testing::format13({{0, 0xFFFFFFFF, 1}})}}));
     },
     "", block_counts(every_code_of_each_block(), 2)},
    {"Format12CoveringEveryCodeWithGlyphsPastTheCount",
     [](const fs::path& dir) {
       return write_font(
           dir, testing::font_with_cmap({{3, 10, testing::format12({{0, 0xFFFFFFFE, 100}})}}, 64));
     },
     "", block_counts({}, 0)},
    {"Format13CoveringEveryCodeWithAGlyphPastTheCount",
     [](const fs::path& dir) {
       return write_font(
           dir, testing::font_with_cmap({{3, 10, testing::format13({{0, 0xFFFFFFFF, 64}})}}, 64));
     },
     "", block_counts({}, 0)},
    {"Format12WhoseGlyphsRunPastTheCountMidGroup",
     // 中 would take glyph 0x4E2D - 0x4E00 + 60, past the 64 glyphs.
     [](const fs::path& dir) {
       return write_font(dir, testing::font_with_cmap(
                                  {{3, 10, testing::format12({{0x4E00, 0xFFFFFF00, 60}})}}, 64));
     },
     "", block_counts({0, 0, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 0)},
    {"Format13SharedBy65535Records",
     // Read once per record, its 20,992 codes would be read 1.4 billion times.
     [](const fs::path& dir) {
       std::vector<testing::cmap_entry> records{{3, 10, testing::format13({{0x4E00, 0x9FFF, 1}})}};
       while (records.size() < 65535) records.push_back({3, 10, {}, 0});
       return write_font(dir, testing::font_with_cmap(records));
     },
     "", block_counts({0, 0, 20992, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 2)},
    {"Format13Over65535DistinctSubtables",
     // Each of 28 bytes, each over every code: 13 billion codes, read once
     // per subtable.
     [](const fs::path& dir) {
       std::vector<testing::cmap_entry> records;
       while (records.size() < 65535) {
         records.push_back({3, 10, testing::format13({{0, 0xFFFFFFFF, 1}})});
       }
       return write_font(dir, testing::font_with_cmap(records));
     },
     "", block_counts(every_code_of_each_block(), 2)},
    {"MacintoshAndCustomMapsWithCodesInABlock",
     // Their codes are no code points: only the Unicode map's 中 counts.
     [](const fs::path& dir) {
       testing::code_map mac, custom;
       for (std::uint32_t code = 0x5000; code <= 0x500E; ++code) {
         mac.push_back({code, 1});
         custom.push_back({code + 0x10, 1});
       }
       return write_font(dir, testing::font_with_cmap({{1, 0, testing::format4(mac)},
                                                       {4, 0, testing::format4(custom)},
                                                       {3, 1, testing::format4({{0x4E2D, 2}})}}));
     },
     "", block_counts({0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 1)},
    {"NoUnicodeMapAtAll",
     [](const fs::path& dir) {
       return write_font(dir, testing::font_with_cmap({{1, 0, testing::format0({{0x41, 1}})},
                                                       {3, 4, testing::format4({{0xA440, 1}})}}));
     },
     "",
     {},
     "the 'cmap' table holds no Unicode character map"},
    {"Format4WithItsSegmentsOutOfOrder",
     // 8,000 segments in reverse order; a lookup that takes them for sorted
     // finds half of them.
     [](const fs::path& dir) {
       testing::code_map codes;
       for (std::uint32_t i = 8000; i-- > 0;) {
         codes.push_back({0x4E00 + 2 * i, static_cast<std::uint16_t>(1 + i % 63)});
       }
       return write_font(dir, testing::font_with_cmap({{3, 1, testing::format4(codes)}}));
     },
     "", block_counts({0, 0, 8000, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 0)},
    {"Format4SubtablesSharingOneGlyphArrayPastTheCount",
     // 2,700 subtables of 24 bytes, 177 million look-ups of glyphs the font
     // lacks: refused once the look-ups pass what the table's bytes hold.
     [](const fs::path& dir) {
       return write_font(dir, testing::font_with({{"cmap", cmap_sharing_one_glyph_array(2700)}}));
     },
     "",
     {},
     "'cmap' subtable "},
    {"GoodSubtableThenBrokenVariationSequences",
     [](const fs::path& dir) {
       auto variations = testing::format14({0x4E00});
       variations.resize(variations.size() - 3);
       return write_font(
           dir, testing::font_with_cmap(
                    {{3, 1, testing::format4({{0x4E00, 1}, {0x4E2D, 2}})}, {0, 5, variations}}));
     },
     "", block_counts({0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 1)},
    {"VariationSequencesClaiming2To32DefaultRanges",
     [](const fs::path& dir) {
       auto variations = testing::format14({0x4E00});
       set32(variations, 21, 0xFFFFFFFF);  // the default table's count of ranges
       return write_font(
           dir, testing::font_with_cmap(
                    {{3, 1, testing::format4({{0x4E00, 1}, {0x4E2D, 2}})}, {0, 5, variations}}));
     },
     "", block_counts({0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 1)},
    {"GsubWhoseListsRunPastItsEnd",
     [](const fs::path& dir) {
       // Version 1.0, every list at offset 10, where a count of 65,535 stands.
       const bytes gsub{0, 1, 0, 0, 0, 10, 0, 10, 0, 10, 0xFF, 0xFF};
       const auto cmap =
           testing::cmap_table({{3, 1, testing::format4({{0x4E00, 1}, {0x4E2D, 2}})}});
       return write_font(dir, testing::font_with({{"cmap", cmap}, {"GSUB", gsub}}));
     },
     "", block_counts({0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 1)},
    {"WoffUnpackingToFarMoreThanItsSize",
     // 128 MiB of zeros deflate to about 128 KB, in a table that is never
     // unpacked: only the tables read are.
     [](const fs::path& dir) {
       testing::write_file(dir / "font.woff",
                           woff_with_zeros(plain_font(), std::size_t{128} << 20));
       return std::optional<std::string>("font.woff");
     },
     "", block_counts({0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 2)},
    {"WoffCmapUnpackingPastTheCap",
     [](const fs::path& dir) {
       auto font = woff_with_zeros(plain_font(), 4096);
       for (std::size_t i = 0; i < font.at(13); ++i) {
         const std::size_t record = 44 + 20 * i;
         if (std::equal(font.begin() + record, font.begin() + record + 4, "cmap")) {
           set32(font, record + 12, 200u << 20);
         }
       }
       testing::write_file(dir / "font.woff", font);
       return std::optional<std::string>("font.woff");
     },
     "",
     {},
     "reading it needs more memory than the 128 MiB a font may take (its 'cmap' table is "
     "209715200 bytes)"},
    {"WoffUnpackingToLittleMore",
     [](const fs::path& dir) {
       testing::write_file(dir / "font.woff", woff_with_zeros(plain_font(), 1 << 20));
       return std::optional<std::string>("font.woff");
     },
     "", block_counts({0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 2)},
    {"Woff2UnpackingToLittleMore",
     [](const fs::path& dir) {
       testing::write_file(dir / "font.woff2", woff2_with_zeros(plain_font(), 1 << 20));
       return std::optional<std::string>("font.woff2");
     },
     "", block_counts({0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 2)},
    {"Woff2UnpackingPast30MiB",
     // A sound file that FreeType's own WOFF2 reader, stopping at 30 MiB,
     // would call a broken table.
     [](const fs::path& dir) {
       testing::write_file(dir / "font.woff2", woff2_with_zeros(plain_font(), 31 << 20));
       return std::optional<std::string>("font.woff2");
     },
     "", block_counts({0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 2)},
    {"Woff2ClaimingToUnpackPastTheCap",
     // Its header's totalSfntSize says 2 GiB; the tables it holds are sound.
     [](const fs::path& dir) {
       auto font = woff2_with_zeros(plain_font(), 4096);
       set32(font, 16, 0x7FFFFFFCu);
       testing::write_file(dir / "font.woff2", font);
       return std::optional<std::string>("font.woff2");
     },
     "", block_counts({0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 2)},
    {"Woff2TablesUnpackingPastTheCap",
     // Its table directory gives 'zzzz' 200 MiB; the stream holds 2 MiB. The
     // stream is unpacked only as far as the tables read, which come before.
     [](const fs::path& dir) {
       auto font = woff2_with_zeros(plain_font(), 1 << 21);
       const auto tag = std::search(font.begin(), font.end(), "zzzz", "zzzz" + 4);
       // 200 MiB in four base-128 digits, as long as the 2 MiB it replaces.
       const std::uint32_t length = 200u << 20;
       for (int i = 0; i < 4; ++i) {
         tag[4 + i] =
             static_cast<std::uint8_t>(((length >> (21 - 7 * i)) & 0x7F) | (i < 3 ? 0x80 : 0));
       }
       testing::write_file(dir / "font.woff2", font);
       return std::optional<std::string>("font.woff2");
     },
     "", block_counts({0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 2)},
    {"Woff2FileLargerThanAnyPackedFont",
     // Read whole to be unpacked, so its size is capped; this one is a hole.
     [](const fs::path& dir) -> std::optional<std::string> {
       testing::write_file(dir / "font.woff2", woff2_with_zeros(plain_font(), 4096));
       std::error_code ec;
       fs::resize_file(dir / "font.woff2", std::uintmax_t{65} << 20, ec);
       if (ec) return std::nullopt;
       return "font.woff2";
     },
     "",
     {},
     "the WOFF2 file is 68157440 bytes, more than the 64 MiB a WOFF2 file may take"},
    {"ListWithInvalidUtf8",
     [](const fs::path& dir) {
       testing::write_file(dir / "gbk-han.txt", std::string("中\n\xE5\x9B\n"));
       return write_font(dir, plain_font());
     },
     "gbk-han.txt",
     {}},
    {"ListWithNulBytes",
     // Valid UTF-8, but no text list holds one: read as C strings, "国\0"
     // would count as 国.
     [](const fs::path& dir) {
       testing::write_lists(dir, std::string("中\r\n国\0\n", 10));
       return write_font(dir, plain_font());
     },
     "gb2312-han.txt",
     {},
     "holds a NUL byte on line 2, so it is no character list"},
    {"ListInUtf16WithoutByteOrderMark",
     // 中 and 国 as UTF-16LE pass for UTF-8 ("-N", then NULs).
     [](const fs::path& dir) {
       testing::write_file(dir / "gbk-han.txt", std::string("\x2D\x4E\x0A\x00\xFD\x56\x0A\x00", 8));
       return write_font(dir, plain_font());
     },
     "gbk-han.txt",
     {},
     "holds a NUL byte on line 2, so it is no character list"},
    {"EmptyList",
     [](const fs::path& dir) {
       testing::write_file(dir / "gb2312-han.txt", std::string());
       return write_font(dir, plain_font());
     },
     "gb2312-han.txt",
     {},
     "holds no entry that can count"},
    {"ListWhoseEveryLineEndsInASpace",
     [](const fs::path& dir) {
       testing::write_file(dir / "big5-han.txt", std::string("中 \n国 \n"));
       return write_font(dir, plain_font());
     },
     "big5-han.txt",
     {},
     "holds no entry that can count"},
    {"ProcessEnvironmentAsList",
     [](const fs::path& dir) -> std::optional<std::string> {
       std::error_code ec;
       fs::remove(dir / "hkscs-han.txt");
       fs::create_symlink("/proc/self/environ", dir / "hkscs-han.txt", ec);
       if (ec || !fs::exists("/proc/self/environ")) return std::nullopt;
       return write_font(dir, plain_font());
     },
     "hkscs-han.txt",
     {}},
    {"WoffThatIsAHole",
     // 128 MiB on paper and a few KB on disk, claiming to unpack to 2 GiB less
     // 4 bytes, all of it in a table that is never read.
     [](const fs::path& dir) -> std::optional<std::string> {
       // The last table, 'zzzz', grows to fill the claim; its packed bytes
       // run to the end of the file, all of them in the hole.
       auto font = woff_with_zeros(plain_font(), 4096);
       const std::uint32_t size = 128u << 20;
       const std::size_t last = 44 + 20 * (font.at(13) - 1u);
       set32(font, last + 8, size - get32(font, last + 4));
       set32(font, last + 12, 0x7FFFFFFCu - (get32(font, 16) - 4096));
       set32(font, 8, size);
       set32(font, 16, 0x7FFFFFFCu);
       testing::write_file(dir / "hole.woff", font);
       std::error_code ec;
       fs::resize_file(dir / "hole.woff", size, ec);
       if (ec) return std::nullopt;
       return "hole.woff";
     },
     "", block_counts({0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 2)},
    {"SparseFontWithAGigabyteCmap",
     // A table read is capped; this 'cmap' is a gigabyte of nothing.
     [](const fs::path& dir) -> std::optional<std::string> {
       auto font = with_cmap_last(plain_font());
       const auto [at, length] = find_table(font, "cmap");
       const std::size_t tables = (font.at(4) << 8) | font.at(5);
       for (std::size_t i = 0; i < tables; ++i) {
         if (std::equal(font.begin() + 12 + 16 * i, font.begin() + 16 + 16 * i, "cmap")) {
           set32(font, 12 + 16 * i + 12, 1u << 30);
         }
       }
       write_font(dir, font);
       std::error_code ec;
       fs::resize_file(dir / "font.ttf", at + (std::uintmax_t{1} << 30), ec);
       if (ec) return std::nullopt;
       return "font.ttf";
     },
     "",
     {},
     "reading it needs more memory than the 128 MiB a font may take"},
    {"FileNameThatReordersTheTerminal",
     [](const fs::path& dir) -> std::optional<std::string> {
#ifdef _WIN32
       (void)dir;
       return std::nullopt;
#else
       testing::write_file(dir / "\xE2\x80\xAE" "ftt.ttf", std::string("no font"));
       return "\xE2\x80\xAE" "ftt.ttf";
#endif
     },
     "\\u202Eftt.ttf",
     {}},
    {"FileNameThatControlsTheTerminal",
     // The error line shows the name's control characters and stray bytes as
     // escapes, and stays one line.
     [](const fs::path& dir) -> std::optional<std::string> {
#ifdef _WIN32
       return std::nullopt;  // no such file names
#else
       testing::write_file(dir / "x\x1b]0;owned\x07\n\xC2\x9B\xFF.ttf", std::string("no font"));
       return "x\x1b]0;owned\x07\n\xC2\x9B\xFF.ttf";
#endif
     },
     "x\\x1b]0;owned\\x07\\x0a\\xc2\\x9b\\xff.ttf",
     {}},
    {"FifoAsList",
     [](const fs::path& dir) -> std::optional<std::string> {
       fs::remove(dir / "big5-han.txt");
       if (!make_fifo(dir / "big5-han.txt")) return std::nullopt;
       return write_font(dir, plain_font());
     },
     "big5-han.txt",
     {},
     "is a FIFO, not a regular file"},
    {"HugeSparseList",
     // A terabyte of nothing: read to its end, it would take some forty minutes.
     [](const fs::path& dir) -> std::optional<std::string> {
#ifdef _WIN32
       (void)dir;
       return std::nullopt;  // no sparse file without asking for one
#else
       std::error_code ec;
       fs::resize_file(dir / "big5-han.txt", std::uintmax_t{1} << 40, ec);
       if (ec) return std::nullopt;
       return write_font(dir, plain_font());
#endif
     },
     "big5-han.txt",
     {},
     "is larger than 64 MiB, too large to be a character list"},
    {"StandardOutputFull",
     // Results that cannot be written are a failure, never a success.
     [](const fs::path& dir) -> std::optional<std::string> {
       if (!fs::exists(full_device)) return std::nullopt;
       return write_font(dir, plain_font());
     },
     standard_output,
     {},
     "No space left on device"},
    {"MissingList",
     [](const fs::path& dir) {
       fs::remove(dir / "hkscs-han.txt");
       return write_font(dir, plain_font());
     },
     "hkscs-han.txt",
     {}},
};

class BadInput : public ::testing::TestWithParam<bad_input> {};

TEST_P(BadInput, FailsCleanlyOrCountsRight) {
  const auto& input = GetParam();
  const auto dir = testing::fresh_directory("hardening-" + input.name);
  testing::write_lists(dir, "中\n国\n");
  const auto font = input.make(dir);
  if (!font) GTEST_SKIP() << "cannot be made here (" << real_font << ", a FIFO, a device)";

  const auto result = input.failing_file == standard_output
                          ? testing::run_cli(dir, {"--json", *font}, full_device)
                          : run_cli(dir, *font);
  // Kept in the XML report, where the reason of each failure can be read.
  RecordProperty("stderr", result.err);
  if (input.expected) {
    ASSERT_EQ(result.exit_code, 0) << result.err;
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(counts_of(result.out), *input.expected) << result.out;
    return;
  }
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_EQ(result.out, "");
  const auto file = input.failing_file.empty() ? *font : input.failing_file;
  EXPECT_EQ(result.err.rfind("korvasto-cli: " + file + ": " + input.reason, 0), 0u) << result.err;
  EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
  EXPECT_TRUE(result.err.ends_with("\n")) << result.err;
}

INSTANTIATE_TEST_SUITE_P(Cli, BadInput, ::testing::ValuesIn(bad_inputs),
                         [](const auto& info) { return info.param.name; });

TEST(BadInputCollection, AWoff2CollectionIsCountedFaceByFace) {
  const auto dir = testing::fresh_directory("hardening-woff2-collection");
  testing::write_lists(dir, "中\n国\n");
  testing::write_file(dir / "three.woff2", woff2_with_zeros(plain_font(), 1024, 3));
  const auto result = testing::run_cli(dir, {"--csv", "three.woff2"});
  ASSERT_EQ(result.exit_code, 0) << result.err;
  EXPECT_EQ(std::count(result.out.begin(), result.out.end(), '\n'), 4) << result.out;
  EXPECT_NE(result.out.find("\nthree.woff2,2,"), std::string::npos) << result.out;
}

// The stream of a WOFF2 collection is unpacked once for all its faces, not
// again for each: 600 faces over 2 MiB would unpack 1.2 GiB.
TEST(BadInputCollection, AWoff2CollectionOfManyFacesIsUnpackedOnce) {
  const auto dir = testing::fresh_directory("hardening-woff2-many-faces");
  testing::write_lists(dir, "中\n国\n");
  testing::write_file(dir / "many.woff2", woff2_with_zeros(plain_font(), 2 << 20, 600));
  const auto result = testing::run_cli(dir, {"--csv", "many.woff2"});
  ASSERT_EQ(result.exit_code, 0) << result.err;
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(std::count(result.out.begin(), result.out.end(), '\n'), 601)
      << result.out.substr(0, 500);
  EXPECT_NE(result.out.find("\nmany.woff2,599,"), std::string::npos);
}

// Member 0 declares a 'cmap' of a gigabyte (a sparse file); member 1 is
// sound, and is counted as if member 0 were not there.
TEST(BadInputCollection, AMemberRefusedForMemoryLeavesTheOthersSound) {
  const auto dir = testing::fresh_directory("hardening-collection-memory");
  testing::write_lists(dir, "中\n国\n");
  auto pair = testing::collection({plain_font(), plain_font()});
  const std::size_t first = get32(pair, 12);
  const std::size_t tables = (pair.at(first + 4) << 8) | pair.at(first + 5);
  for (std::size_t i = 0; i < tables; ++i) {
    const std::size_t record = first + 12 + 16 * i;
    if (std::equal(pair.begin() + record, pair.begin() + record + 4, "cmap")) {
      set32(pair, record + 8, static_cast<std::uint32_t>(pair.size()));
      set32(pair, record + 12, 1u << 30);
    }
  }
  const auto end = pair.size();
  testing::write_file(dir / "pair.ttc", pair);
  std::error_code ec;
  fs::resize_file(dir / "pair.ttc", end + (std::uintmax_t{1} << 30), ec);
  if (ec) GTEST_SKIP() << "no sparse file here";
  const auto result = testing::run_cli(dir, {"--csv", "--keep-going", "pair.ttc"});
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_EQ(result.err.rfind("korvasto-cli: pair.ttc, face 0: reading it needs more memory", 0), 0u)
      << result.err;
  EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
  EXPECT_NE(result.out.find("\npair.ttc,1,"), std::string::npos) << result.out;
}

TEST(BadInputCollection, EveryMemberOfAHugeCollectionIsCounted) {
  const auto dir = testing::fresh_directory("hardening-huge-collection");
  testing::write_lists(dir, "中\n国\n");
  testing::write_file(dir / "many.ttc", testing::shared_collection(plain_font(), 20000));
  const auto all = testing::run_cli(dir, {"--csv", "many.ttc"});
  ASSERT_EQ(all.exit_code, 0) << all.err;
  EXPECT_EQ(std::count(all.out.begin(), all.out.end(), '\n'), 20001);
  EXPECT_NE(all.out.find("\nmany.ttc,19999,"), std::string::npos);

  testing::write_file(dir / "past.ttc", testing::shared_collection(plain_font(), 70000));
  const auto past = testing::run_cli(dir, {"--json", "--index", "69999", "past.ttc"});
  ASSERT_EQ(past.exit_code, 0) << past.err;
  EXPECT_EQ(counts_of(past.out), block_counts({0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 2));
  const auto none = testing::run_cli(dir, {"--json", "--index", "70000", "past.ttc"});
  EXPECT_EQ(none.exit_code, 1);
  EXPECT_EQ(none.err, "korvasto-cli: past.ttc: has no face 70000 (it holds 70000)\n");
}

// Cutting the real font anywhere after its 'cmap' leaves the codes intact:
// the run either counts exactly what the whole font gives or fails cleanly,
// never a smaller count.
TEST(BadInputRealFont, CutAfterItsCmapCountsInFullOrFails) {
  if (!fs::exists(real_font)) GTEST_SKIP() << real_font << " is not installed";
  const auto dir = testing::fresh_directory("hardening-cut-after-cmap");
  testing::write_lists(dir, "中\n国\n");
  const auto whole = read_bytes(real_font);
  testing::write_file(dir / "whole.ttf", whole);
  const auto reference = run_cli(dir, "whole.ttf");
  ASSERT_EQ(reference.exit_code, 0) << reference.err;
  const auto expected = counts_of(reference.out);

  const auto [cmap, length] = find_table(whole, "cmap");
  const std::size_t end = cmap + length;
  for (const std::size_t cut : {end, end + (whole.size() - end) / 2, whole.size() - 1}) {
    if (cut < end) continue;
    bytes font(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(cut));
    testing::write_file(dir / "font.ttf", font);
    const auto result = run_cli(dir, "font.ttf");
    if (result.exit_code == 0) {
      EXPECT_EQ(counts_of(result.out), expected) << "cut at " << cut;
    } else {
      EXPECT_EQ(result.exit_code, 1) << "cut at " << cut;
      EXPECT_EQ(result.out, "") << "cut at " << cut;
      EXPECT_EQ(result.err.rfind("korvasto-cli: font.ttf: ", 0), 0u) << result.err;
    }
  }
}

}  // namespace
}  // namespace korvasto
