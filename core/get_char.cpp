#include "core/get_char.h"

#include <ft2build.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <limits>
#include <map>
#include <optional>
#include <unordered_set>
#include <vector>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include FT_TRUETYPE_TAGS_H

#include "core/block_range.h"
#include "core/cmap_records.h"
#include "core/cmap_subtable.h"
#include "core/code_bits.h"
#include "core/face_name.h"
#include "core/file_error.h"
#include "core/freetype_error.h"
#include "core/freetype_handle.h"
#include "core/input_file.h"
#include "core/mapped_file.h"

namespace korvasto {
namespace {

// FreeType unpacks a whole WOFF file into one buffer, tables that are never
// read included, sized by the header's totalSfntSize. zlib packs up to about
// 1000:1, so a file of a few megabytes could make it take gigabytes; real
// fonts pack far less than 16:1. FreeType caps WOFF2 files itself.
constexpr std::uint64_t woff_unpacked_floor = std::uint64_t{64} << 20;
constexpr std::uint64_t woff_packing_limit = 16;

void check_woff_size(std::FILE* file, std::uint64_t size, const std::filesystem::path& path) {
  std::array<unsigned char, 20> header{};
  const bool read = std::fread(header.data(), 1, header.size(), file) == header.size();
  if (!read || std::memcmp(header.data(), "wOFF", 4) != 0) return;
  std::uint64_t unpacked = 0;
  for (std::size_t i = 16; i < 20; ++i) unpacked = (unpacked << 8) | header[i];
  if (unpacked > std::max(woff_unpacked_floor, woff_packing_limit * size)) {
    throw file_error(path, "the WOFF file claims to unpack to " + std::to_string(unpacked) +
                               " bytes, too many for a file of " + std::to_string(size) + " bytes");
  }
}

}  // namespace

struct open_font {
  std::filesystem::path path;
  // The face's position when the file is a collection, for the errors to
  // name it.
  std::optional<long> member;
  input_file file;
  // FreeType reads the font from here rather than opening it by name: a name
  // outside the ANSI code page cannot be opened by a narrow path on Windows,
  // and a map costs no seek and no read call for each table.
  mapped_file map;
  freetype_library library;
  freetype_face face;  // Goes before the library and the file.
  // The raw 'cmap' table, its records in stored order, and which of them
  // hold a subtable that can be decoded.
  std::vector<std::uint8_t> cmap;
  std::vector<cmap_record> records;
  std::vector<bool> sound;

  file_error error(const std::string& reason) const {
    return member ? file_error(path, *member, reason) : file_error(path, reason);
  }
};

namespace {

// Opens the file and starts FreeType on it; `args` then opens faces.
FT_Open_Args open_stream(open_font& font) {
  font.file = open_input(font.path);
  const auto size = file_size(font.file.get(), font.path);
  if (size > static_cast<std::uint64_t>(std::numeric_limits<FT_Long>::max())) {
    throw file_error(font.path, "the file is too large to be a font");
  }
  check_woff_size(font.file.get(), size, font.path);
  font.map = mapped_file(font.file, size, font.path);

  FT_Library library = nullptr;
  if (const auto error = FT_Init_FreeType(&library)) {
    throw file_error(font.path, "cannot start FreeType: " + freetype_error_text(error));
  }
  font.library.reset(library);

  FT_Open_Args args{};
  args.flags = FT_OPEN_MEMORY;
  args.memory_base = font.map.bytes().data();
  args.memory_size = static_cast<FT_Long>(font.map.bytes().size());
  return args;
}

// How many faces the file holds. Face index -1 asks FreeType, which reads no
// more than member 0's table directory; when even that is broken, a
// collection's header still tells, under FreeType's own bound (a member
// takes at least 32 bytes). Nothing, and FreeType's reason in `error`, when
// the file is no font at all.
std::optional<long> count_faces(open_font& font, FT_Open_Args& args, FT_Error& error) {
  FT_Face face = nullptr;
  error = FT_Open_Face(font.library.get(), &args, -1, &face);
  if (error == 0) {
    const freetype_face counted(face);
    return counted->num_faces;
  }
  std::array<unsigned char, 12> header{};
  if (!seek_to(font.file.get(), 0) ||
      std::fread(header.data(), 1, header.size(), font.file.get()) != header.size() ||
      std::memcmp(header.data(), "ttcf", 4) != 0) {
    return std::nullopt;
  }
  std::uint32_t count = 0;
  for (std::size_t i = 8; i < 12; ++i) count = (count << 8) | header[i];
  if (count == 0 || count > font.map.bytes().size() / 32) return std::nullopt;
  return static_cast<long>(count);
}

// FreeType takes a face number's bits above the lowest 16 for a named
// instance of a variable font, and ignores some of them: 2^32 + 1 would open
// face 1. No face lies beyond what the low bits address.
constexpr long last_face_index = 0xFFFF;

void open_face(open_font& font, long face_index) {
  auto args = open_stream(font);
  FT_Face face = nullptr;
  if (const auto error = face_index > last_face_index
                             ? FT_Err_Invalid_Argument
                             : FT_Open_Face(font.library.get(), &args, face_index, &face)) {
    // Only now is it worth asking how many faces there are, to tell a face
    // that is not there from a broken one.
    FT_Error count_error = 0;
    if (const auto faces = count_faces(font, args, count_error)) {
      if (face_index >= *faces) {
        throw file_error(font.path, "has no face " + std::to_string(face_index) + " (it holds " +
                                        std::to_string(*faces) + ")");
      }
      if (*faces > 1) font.member = face_index;
    }
    throw font.error("cannot be read as a font: " + freetype_error_text(error));
  }
  font.face.reset(face);
  if (face->num_faces > 1) font.member = face_index;
}

// The face's raw 'cmap' table; nothing when the font has none.
std::optional<std::vector<std::uint8_t>> cmap_table_of(FT_Face face) {
  FT_ULong length = 0;
  if (FT_Load_Sfnt_Table(face, TTAG_cmap, 0, nullptr, &length) != 0) return std::nullopt;
  std::vector<std::uint8_t> table(length);
  if (length > 0 && FT_Load_Sfnt_Table(face, TTAG_cmap, 0, table.data(), &length) != 0) {
    return std::nullopt;
  }
  return table;
}

// Glyph ids a reader may look up: far more than any real font's subtables
// hold (each id of a glyph array takes two bytes of the table, and each is
// normally read once), yet bounded, since subtables can share their glyph
// arrays and each make the reader look them all up again.
constexpr std::uint64_t lookups_per_byte = 16;
constexpr std::uint64_t lookups_floor = std::uint64_t{1} << 20;

}  // namespace

font_char_list font_import(const std::filesystem::path& path, const message_box& progress) {
  if (progress) progress("Progress", "Loaded file: " + path_text(path));
  return font_import_face(path, 0);
}

font_char_list font_import_face(const std::filesystem::path& path, long face_index) {
  if (face_index < 0) throw file_error(path, "has no face " + std::to_string(face_index));
  auto font = std::make_shared<open_font>();
  font->path = path;
  open_face(*font, face_index);
  auto cmap = cmap_table_of(font->face.get());
  if (!cmap) throw font->error("the font has no 'cmap' table");
  font->cmap = std::move(*cmap);
  const table_bytes table(font->cmap);
  font->records = read_cmap_records([&](std::size_t offset, std::span<std::uint8_t> out) {
    if (offset > table.size() || table.size() - offset < out.size()) return false;
    std::copy_n(table.begin() + static_cast<std::ptrdiff_t>(offset), out.size(), out.begin());
    return true;
  });
  const auto& records = font->records;
  if (records.empty()) throw font->error("the font's 'cmap' table holds no subtables");
  for (const auto& record : records) font->sound.push_back(subtable_is_sound(table, record.offset));
  if (std::none_of(font->sound.begin(), font->sound.end(), [](bool sound) { return sound; })) {
    const auto others = records.size() - 1;
    throw font->error(
        describe_subtable(1, records.front()) + " cannot be decoded, " +
        (others == 0 ? std::string("and the 'cmap' table holds no other")
                     : "nor can the other " + std::to_string(others) + " of the 'cmap' table"));
  }
  if (std::none_of(records.begin(), records.end(), [](const cmap_record& record) {
        return holds_unicode(record) && record.format != 14;
      })) {
    throw font->error(
        "the 'cmap' table holds no Unicode character map (platform 0, or platform 3 with "
        "encoding 0, 1 or 10), so no character can be counted");
  }
  return font_char_list(std::move(font));
}

long font_face_count(const std::filesystem::path& path) {
  open_font font;
  font.path = path;
  auto args = open_stream(font);
  FT_Error error = 0;
  if (const auto faces = count_faces(font, args, error)) return *faces;
  throw file_error(path, "cannot be read as a font: " + freetype_error_text(error));
}

long font_char_list::face_count() const { return font_->face->num_faces; }

std::string font_char_list::face_name() const { return face_name_of(font_->face.get()); }

void font_char_list::operator()(const run_sink& sink) const {
  const table_bytes table(font_->cmap);
  const auto glyphs = std::clamp<FT_Long>(font_->face->num_glyphs, 0, 0xFFFFFFFF);
  decode_limits limits{static_cast<std::uint32_t>(glyphs),
                       lookups_floor + lookups_per_byte * table.size()};
  // Records that share a subtable give the same codes, so each subtable is
  // read once: a font of 65,535 records at one range subtable would otherwise
  // cost 65,535 reads of it.
  std::unordered_set<std::uint32_t> read_offsets;
  // Distinct subtables of one format are as cheap to make: 65,535 range
  // subtables of 28 bytes each, each over every code. A code that a subtable
  // of the same format gave already is therefore passed over, by whole runs.
  std::map<std::uint16_t, code_bits> given;
  std::vector<code_run> runs;
  for (std::size_t i = 0; i < font_->records.size(); ++i) {
    const auto& record = font_->records[i];
    if (!holds_unicode(record)) continue;
    // Variation sequences map pairs of codes, not codes, and count nothing.
    // A broken one costs nothing either, so this comes before the check.
    if (record.format == 14) continue;
    if (!font_->sound[i]) {
      throw font_->error(describe_subtable(i + 1, record) + " cannot be decoded");
    }
    if (!read_offsets.insert(record.offset).second) continue;
    auto& seen = given[*record.format];
    runs.clear();
    if (!decode_subtable(table, record.offset, seen, limits, runs)) {
      throw font_->error(describe_subtable(i + 1, record) +
                         " makes the reader look up more glyph ids than a 'cmap' table of " +
                         std::to_string(table.size()) +
                         " bytes can hold; its subtables share their glyph arrays over and over");
    }
    join_runs(runs);
    for (const auto& run : runs) {
      const auto stop = run.last + 1;  // run.last is a block code at most
      for (auto code = seen.next(run.first, false, stop); code < stop;) {
        const auto last = seen.next(code, true, stop) - 1;
        seen.set(code, last);
        sink({code, last});
        code = seen.next(last + 1, false, stop);
      }
    }
  }
}

void font_char_list::operator()(const code_sink& sink) const {
  (*this)([&](code_run run) {
    for (auto code = run.first;; ++code) {
      sink(code);
      if (code == run.last) break;
    }
  });
}

}  // namespace korvasto
