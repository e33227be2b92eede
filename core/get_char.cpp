#include "core/get_char.h"

#include <ft2build.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <limits>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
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
#include "core/freetype_memory.h"
#include "core/input_file.h"
#include "core/mapped_file.h"
#include "core/woff2_unpack.h"

namespace korvasto {
namespace {

// What FreeType reads of one face: the file, or the bytes a WOFF2 file
// unpacked to, and for a member of a collection a header of our own in front
// of it (see member_header).
constexpr std::uint64_t unknown_position = std::numeric_limits<std::uint64_t>::max();

struct face_bytes {
  std::FILE* file = nullptr;
  // Where the file stands, shared by every face read from it: FreeType reads
  // in small frames, mostly one after another, and a seek before each cost
  // a system call each.
  std::uint64_t* position = nullptr;
  // Read instead of the file when it holds anything: the file's map, or what
  // a WOFF2 file unpacked to.
  std::span<const unsigned char> memory;
  std::array<unsigned char, 16> header{};
  unsigned long header_size = 0;
};

// FreeType reads the font through this instead of opening it by name: a name
// outside the ANSI code page cannot be opened by a narrow path on Windows,
// and only the tables FreeType asks for are read, not the whole file.
unsigned long read_font_bytes(FT_Stream stream, unsigned long offset, unsigned char* buffer,
                              unsigned long count) {
  const auto& bytes = *static_cast<const face_bytes*>(stream->descriptor.pointer);
  // A seek, where zero means success; the next read moves there.
  if (count == 0) return offset <= stream->size ? 0 : 1;
  unsigned long done = 0;
  if (offset < bytes.header_size) {
    done = std::min(count, bytes.header_size - offset);
    std::memcpy(buffer, bytes.header.data() + offset, done);
    if (done == count) return done;
  }
  const std::uint64_t at = offset + done;
  if (!bytes.memory.empty()) {
    const auto got = at < bytes.memory.size()
                         ? std::min<std::uint64_t>(count - done, bytes.memory.size() - at)
                         : 0;
    if (got > 0) std::memcpy(buffer + done, bytes.memory.data() + at, got);
    return done + static_cast<unsigned long>(got);
  }
  if (*bytes.position != at && !seek_to(bytes.file, at)) {
    *bytes.position = unknown_position;
    return done;
  }
  const auto got = std::fread(buffer + done, 1, count - done, bytes.file);
  *bytes.position = got == count - done ? at + got : unknown_position;
  return done + static_cast<unsigned long>(got);
}

std::uint32_t big_endian32(const unsigned char* bytes) {
  return (std::uint32_t{bytes[0]} << 24) | (std::uint32_t{bytes[1]} << 16) |
         (std::uint32_t{bytes[2]} << 8) | bytes[3];
}

// FreeType unpacks a whole WOFF file into one buffer, tables that are never
// read included, sized by the header's totalSfntSize. zlib packs up to about
// 1000:1, so a file of a few megabytes could make it take gigabytes; real
// fonts pack far less than 16:1. Past that, the memory limit holds.
constexpr std::uint64_t woff_unpacked_floor = std::uint64_t{64} << 20;
constexpr std::uint64_t woff_packing_limit = 16;

std::string mebibytes(std::uint64_t bytes) { return std::to_string(bytes >> 20) + " MiB"; }

// FreeType takes a face number's bits above the lowest 16 for a named
// instance of a variable font, and ignores some of them: 2^32 + 1 would open
// face 1. No face lies beyond what the low bits address, unless the file is
// a collection whose members are opened through member_header.
constexpr long last_face_index = 0xFFFF;

// FreeType reads a collection's whole list of members for each member it
// opens: harmless for real collections, which hold a few dozen, but a file
// that lists 65,536 would cost each of them the whole list (see
// member_header). Past this many members, each is opened through a header
// of its own.
constexpr std::uint32_t members_read_in_place = 1024;

std::uint16_t big_endian16(const unsigned char* bytes) {
  return static_cast<std::uint16_t>((bytes[0] << 8) | bytes[1]);
}

// Where FreeType found the table `tag` in the table directory at `directory`
// of `font`: the first entry of that tag that lies inside the font (FreeType
// passes over the others, takes an empty one for none, and keeps the first of
// two that are sound).
// Nothing when no entry does.
std::optional<std::span<const unsigned char>> table_in_place(std::span<const unsigned char> font,
                                                             std::uint64_t directory,
                                                             const char* tag) {
  if (directory > font.size() || font.size() - directory < 12) return std::nullopt;
  const auto tables = big_endian16(font.data() + directory + 4);
  for (std::uint64_t i = 0; i < tables; ++i) {
    const auto entry = directory + 12 + 16 * i;
    if (font.size() - directory - 12 < 16 * (i + 1)) return std::nullopt;
    if (std::memcmp(font.data() + entry, tag, 4) != 0) continue;
    const std::uint64_t offset = big_endian32(font.data() + entry + 8);
    const std::uint64_t length = big_endian32(font.data() + entry + 12);
    if (length == 0 || offset > font.size() || length > font.size() - offset) continue;
    return font.subspan(static_cast<std::size_t>(offset), static_cast<std::size_t>(length));
  }
  return std::nullopt;
}

}  // namespace

// One font file, opened once for all of its faces: one FreeType library and
// one file, so that opening the members of a collection one after another
// costs each member's own bytes, not the whole file again.
struct font_source {
  std::filesystem::path path;
  input_file file;
  std::uint64_t size = 0;
  std::array<unsigned char, 20> start{};  // The file's first bytes, zeros past its end.
  // The members a collection's header lists ("ttcf" files only), checked as
  // FreeType checks them.
  std::optional<std::uint32_t> members;
  std::optional<long> faces;  // Once known.
  // Of the open file, for its readers; unknown after any other read.
  mutable std::uint64_t position = unknown_position;
  // What a WOFF2 file unpacked to, read in its place.
  std::string unpacked;
  // The file's bytes, where it could be mapped (and is no WOFF2 file).
  std::shared_ptr<mapped_file> mapped;
  limited_library library;

  bool starts_with(const char* tag) const { return std::memcmp(start.data(), tag, 4) == 0; }

  // What FreeType reads of the whole file.
  face_bytes whole() const {
    face_bytes bytes;
    bytes.file = file.get();
    bytes.position = &position;
    bytes.memory = in_memory();
    return bytes;
  }

  // The bytes of the file (or of what it unpacked to) when they are in
  // memory; empty when the file is read as a stream.
  std::span<const unsigned char> in_memory() const {
    if (mapped) return mapped->bytes();
    return {reinterpret_cast<const unsigned char*>(unpacked.data()), unpacked.size()};
  }

  // Throws file_error when the file was shortened while it was read from
  // its map: what was read of it is not the font.
  void check_unchanged() const {
    if (mapped && mapped->changed()) {
      throw file_error(path, "changed while it was read: another program shortened it");
    }
  }

  // Reads `out.size()` bytes at `offset`; false when they are not all there.
  bool read_at(std::uint64_t offset, std::span<unsigned char> out) const {
    if (const auto memory = in_memory(); !memory.empty()) {
      if (offset > memory.size() || memory.size() - offset < out.size()) return false;
      std::memcpy(out.data(), memory.data() + offset, out.size());
      return true;
    }
    position = unknown_position;
    return seek_to(file.get(), offset) &&
           std::fread(out.data(), 1, out.size(), file.get()) == out.size();
  }

  // The file's own header names every member, so FreeType reads all of it
  // for each member it opens: 65,536 members cost 26 s that way. Member
  // `index` is opened instead as the only member of a header made for it,
  // which differs from the file's in its count and its one offset.
  // Nothing when the member's table directory would lie inside that header.
  std::optional<face_bytes> member_header(long index) const {
    auto bytes = whole();
    std::array<unsigned char, 4> offset{};
    if (!read_at(12 + 4 * static_cast<std::uint64_t>(index), offset)) return std::nullopt;
    if (big_endian32(offset.data()) < bytes.header.size()) return std::nullopt;
    std::copy_n(start.begin(), 8, bytes.header.begin());
    bytes.header[11] = 1;
    std::copy(offset.begin(), offset.end(), bytes.header.begin() + 12);
    bytes.header_size = bytes.header.size();
    return bytes;
  }

  // The limit that kept FreeType from opening a face, said as the reason;
  // nothing when no limit was in the way.
  std::optional<std::string> limit_reason() const {
    if (const auto refused = library.budget().refused) {
      return "reading it needs more memory than the " + mebibytes(freetype_memory_limit) +
             " a font may take (FreeType asked for " + std::to_string(refused) +
             " bytes more); no real font needs as much, so it is refused";
    }
    return std::nullopt;
  }
};

struct open_font {
  std::shared_ptr<font_source> source;
  std::filesystem::path path;
  // The face's position when the file is a collection, for the errors to
  // name it.
  std::optional<long> member;
  long faces = 1;
  face_bytes bytes;
  FT_StreamRec stream{};
  freetype_face face;  // Goes before the stream and the library.
  // The raw 'cmap' table, where it lies in the file's bytes or in `copy`,
  // its records in stored order, and which of them hold a subtable that can
  // be decoded.
  std::span<const std::uint8_t> cmap;
  std::vector<std::uint8_t> copy;
  // Where the face's table directory starts in the file.
  std::uint64_t directory = 0;
  std::vector<cmap_record> records;
  std::vector<bool> sound;

  FT_Library library() const { return source->library.get(); }

  file_error error(const std::string& reason) const {
    return member ? file_error(path, *member, reason) : file_error(path, reason);
  }
};

namespace {

void check_woff_size(const font_source& source) {
  if (!source.starts_with("wOFF")) return;
  const std::uint64_t unpacked = big_endian32(source.start.data() + 16);
  if (unpacked > std::max(woff_unpacked_floor, woff_packing_limit * source.size)) {
    throw file_error(source.path, "the WOFF file claims to unpack to " + std::to_string(unpacked) +
                                      " bytes, too many for a file of " +
                                      std::to_string(source.size) + " bytes");
  }
}

std::shared_ptr<font_source> open_source(const std::filesystem::path& path) {
  auto source = std::make_shared<font_source>();
  source->path = path;
  source->file = open_input(path);
  source->size = file_size(source->file.get(), path);
  if (source->size > std::numeric_limits<unsigned long>::max()) {
    throw file_error(path, "the file is too large to be a font");
  }
  if (std::fread(source->start.data(), 1, source->start.size(), source->file.get()) == 0 &&
      std::ferror(source->file.get())) {
    throw file_error(path, "cannot read: " + last_error_text());
  }
  check_woff_size(*source);
  // FreeType's own WOFF2 reader unpacks at most 30 MiB, and a collection's
  // whole stream again for every face; unpacked once here, every face is
  // read from memory.
  if (source->starts_with("wOF2")) {
    source->unpacked = unpack_woff2(source->file.get(), source->size, path);
    source->size = source->unpacked.size();
    source->start = {};
    std::copy_n(source->unpacked.begin(), std::min(source->unpacked.size(), source->start.size()),
                source->start.begin());
  }
  // A WOFF file is unpacked by FreeType into memory of its own.
  if (source->unpacked.empty() && !source->starts_with("wOFF")) {
    source->mapped = mapped_file::map(source->file.get(), static_cast<std::size_t>(source->size));
  }
  if (source->starts_with("ttcf")) {
    // FreeType's own bound: a member takes at least 32 bytes.
    const auto count = big_endian32(source->start.data() + 8);
    if (count > 0 && count <= source->size / 32) source->members = count;
  }
  return source;
}

// Starts `font`'s stream over `bytes`; `args` then opens faces from it.
FT_Open_Args stream_args(open_font& font, const face_bytes& bytes) {
  font.bytes = bytes;
  font.stream = {};
  font.stream.size = static_cast<unsigned long>(font.source->size);
  font.stream.descriptor.pointer = &font.bytes;
  if (!bytes.memory.empty() && bytes.header_size == 0) {
    // Without a read function FreeType takes its tables where they lie
    // rather than copying each into memory of its own.
    font.stream.base = const_cast<unsigned char*>(bytes.memory.data());
  } else {
    font.stream.read = read_font_bytes;
  }
  FT_Open_Args args{};
  args.flags = FT_OPEN_STREAM;
  args.stream = &font.stream;
  return args;
}

// How many faces the file holds: a collection's header tells (under
// FreeType's own bound), and face index -1 asks FreeType, which reads no more
// than member 0's table directory. Nothing, and FreeType's reason in
// `error`, when the file is no font at all.
std::optional<long> count_faces(font_source& source, FT_Error& error) {
  if (source.faces) return source.faces;
  if (source.members) return source.faces = *source.members;
  open_font probe;
  probe.source = std::shared_ptr<font_source>(std::shared_ptr<font_source>(), &source);
  auto args = stream_args(probe, source.whole());
  FT_Face face = nullptr;
  error = FT_Open_Face(source.library.get(), &args, -1, &face);
  if (error != 0) return std::nullopt;
  const freetype_face counted(face);
  return source.faces = counted->num_faces;
}

void open_face(open_font& font, long face_index) {
  auto& source = *font.source;
  std::optional<face_bytes> bytes;
  // Member 0 of a header made for the member, or the member itself.
  long index_in_stream = 0;
  if (source.members) {
    if (face_index >= static_cast<long>(*source.members)) {
      throw file_error(font.path, "has no face " + std::to_string(face_index) + " (it holds " +
                                      std::to_string(*source.members) + ")");
    }
    font.faces = *source.members;
    if (font.faces > 1) font.member = face_index;
    bytes = source.member_header(face_index);
    if (!bytes) throw font.error("its table directory lies inside the collection's header");
    font.directory = big_endian32(bytes->header.data() + 12);
    if (!bytes->memory.empty() && *source.members <= members_read_in_place) {
      bytes = source.whole();
      index_in_stream = face_index;
    }
  } else {
    bytes = source.whole();
    index_in_stream = face_index;
  }
  auto args = stream_args(font, *bytes);
  source.library.forget_refusal();
  FT_Face face = nullptr;
  const bool addressable = source.members || face_index <= last_face_index;
  if (const auto error = !addressable
                             ? FT_Err_Invalid_Argument
                             : FT_Open_Face(font.library(), &args, index_in_stream, &face)) {
    source.check_unchanged();
    if (const auto reason = source.limit_reason()) throw font.error(*reason);
    // Only now is it worth asking how many faces there are, to tell a face
    // that is not there from a broken one.
    FT_Error count_error = 0;
    if (const auto faces = count_faces(source, count_error)) {
      if (face_index >= *faces) {
        throw file_error(font.path, "has no face " + std::to_string(face_index) + " (it holds " +
                                        std::to_string(*faces) + ")");
      }
      if (*faces > 1) font.member = face_index;
      if (!addressable) {
        throw font.error("faces past " + std::to_string(last_face_index) +
                         " of this file cannot be opened (a FreeType limit)");
      }
    }
    throw font.error("cannot be read as a font: " + freetype_error_text(error));
  }
  font.face.reset(face);
  source.check_unchanged();
  // Tables FreeType could not load for want of memory leave a face that
  // looks sound but lacks them.
  if (source.library.budget().refused) throw font.error(*source.limit_reason());
  if (!source.members) {
    font.faces = face->num_faces;
    source.faces = font.faces;
  }
  if (font.faces > 1) font.member = face_index;
}

// The length of the face's 'cmap' table as FreeType knows it; nothing when
// it knows none.
std::optional<FT_ULong> cmap_length(FT_Face face) {
  FT_ULong tables = 0;
  if (FT_Sfnt_Table_Info(face, 0, nullptr, &tables) != 0) return std::nullopt;
  for (FT_UInt i = 0; i < tables; ++i) {
    FT_ULong tag = 0, length = 0;
    // An empty table is taken for a missing one, as FreeType does.
    if (FT_Sfnt_Table_Info(face, i, &tag, &length) == 0 && tag == TTAG_cmap && length != 0) {
      return length;
    }
  }
  return std::nullopt;
}

// Points `font.cmap` at the face's raw 'cmap' table: where it lies when the
// font's bytes are in memory, else a copy; false when the font has none.
// FreeType loaded the table under its memory limit already, so a copy is
// bounded by that limit too.
bool find_cmap_table(open_font& font) {
  FT_Face face = font.face.get();
  const auto length = cmap_length(face);
  if (!length) return false;
  // FreeType decided which table is the face's; the directory read here
  // must find the same, or the table is taken from FreeType.
  if (const auto memory = font.source->in_memory(); !memory.empty()) {
    const auto table = table_in_place(memory, font.directory, "cmap");
    if (table && table->size() == *length) {
      if (!font.source->library.admits(table->size())) {
        throw font.error(*font.source->limit_reason());
      }
      font.cmap = *table;
      return true;
    }
  }
  FT_ULong copied = *length;
  font.copy.resize(copied);
  if (FT_Load_Sfnt_Table(face, TTAG_cmap, 0, font.copy.data(), &copied) != 0) return false;
  font.cmap = font.copy;
  return true;
}

// Glyph ids a reader may look up: far more than any real font's subtables
// hold (each id of a glyph array takes two bytes of the table, and each is
// normally read once), yet bounded, since subtables can share their glyph
// arrays and each make the reader look them all up again.
constexpr std::uint64_t lookups_per_byte = 16;
constexpr std::uint64_t lookups_floor = std::uint64_t{1} << 20;

font_char_list import_face(std::shared_ptr<font_source> source, long face_index) {
  if (face_index < 0) throw file_error(source->path, "has no face " + std::to_string(face_index));
  auto font = std::make_shared<open_font>();
  font->path = source->path;
  font->source = std::move(source);
  open_face(*font, face_index);
  if (!find_cmap_table(*font)) throw font->error("the font has no 'cmap' table");
  const table_bytes table(font->cmap);
  font->records = read_cmap_records([&](std::size_t offset, std::span<std::uint8_t> out) {
    if (offset > table.size() || table.size() - offset < out.size()) return false;
    std::copy_n(table.begin() + static_cast<std::ptrdiff_t>(offset), out.size(), out.begin());
    return true;
  });
  const auto& records = font->records;
  if (records.empty()) throw font->error("the font's 'cmap' table holds no subtables");
  // Records mostly come in pairs at one subtable (platforms 0 and 3), whose
  // check is as long as the subtable: each is checked once.
  std::unordered_map<std::uint32_t, bool> checked;
  for (const auto& record : records) {
    const auto [at, fresh] = checked.try_emplace(record.offset, false);
    if (fresh) at->second = subtable_is_sound(table, record.offset);
    font->sound.push_back(at->second);
  }
  font->source->check_unchanged();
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

}  // namespace

font_char_list font_import(const std::filesystem::path& path, const message_box& progress) {
  if (progress) progress("Progress", "Loaded file: " + path_text(path));
  return font_import_face(path, 0);
}

font_char_list font_import_face(const std::filesystem::path& path, long face_index) {
  return font_file(path).face(face_index);
}

long font_face_count(const std::filesystem::path& path) { return font_file(path).face_count(); }

font_file::font_file(const std::filesystem::path& path) : source_(open_source(path)) {}

font_char_list font_file::face(long face_index) const { return import_face(source_, face_index); }

long font_file::face_count() const {
  FT_Error error = 0;
  if (const auto faces = count_faces(*source_, error)) return *faces;
  if (const auto reason = source_->limit_reason()) throw file_error(source_->path, *reason);
  throw file_error(source_->path, "cannot be read as a font: " + freetype_error_text(error));
}

long font_char_list::face_count() const { return font_->faces; }

std::string font_char_list::face_name() const {
  auto name = face_name_of(font_->face.get());
  font_->source->check_unchanged();
  return name;
}

std::vector<std::string> font_char_list::family_names() const {
  auto names = family_names_of(font_->face.get());
  font_->source->check_unchanged();
  return names;
}

void font_char_list::operator()(const run_sink& sink) const {
  const table_bytes table(font_->cmap);
  // FT_Long is 32 bits on Windows; a face holds at most 65,535 glyphs anyway.
  const auto glyphs = static_cast<std::uint32_t>(std::max<FT_Long>(font_->face->num_glyphs, 0));
  decode_limits limits{glyphs, lookups_floor + lookups_per_byte * table.size()};
  // Distinct subtables of one format are as cheap to make: 65,535 range
  // subtables of 28 bytes each, each over every code. A code that a subtable
  // of the same format gave already is therefore passed over, by whole runs.
  std::map<std::uint16_t, code_bits> given;
  // Records that share a subtable give the same codes, so each subtable is
  // read once, at its first record: a font of 65,535 records at one range
  // subtable would otherwise cost 65,535 reads of it. The codes of a
  // format's last subtable read are for no later one to pass over, so they
  // are not remembered: that would cost the memory they lie in.
  std::vector<bool> read_here(font_->records.size());
  std::map<std::uint16_t, std::size_t> last_of_format;
  std::unordered_set<std::uint32_t> offsets;
  for (std::size_t i = 0; i < font_->records.size(); ++i) {
    const auto& record = font_->records[i];
    if (holds_unicode(record) && record.format && offsets.insert(record.offset).second) {
      read_here[i] = true;
      last_of_format[*record.format] = i;
    }
  }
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
    if (!read_here[i]) continue;
    // The first subtable of a format has nothing to pass over: the runs of
    // one subtable never overlap.
    const bool first_of_format = !given.contains(*record.format);
    auto& seen = given[*record.format];
    const bool remember = last_of_format[*record.format] != i;
    const auto hand_on = [&](code_run run) {
      if (first_of_format) {
        if (remember) seen.set(run.first, run.last);
        sink(run);
        return;
      }
      const auto stop = run.last + 1;  // run.last is a code of a block row at most
      for (auto code = seen.next(run.first, false, stop); code < stop;) {
        const auto last = seen.next(code, true, stop) - 1;
        if (remember) seen.set(code, last);
        sink({code, last});
        code = seen.next(last + 1, false, stop);
      }
    };
    // The groups of a large font are handed on as they are read, already in
    // order; the other formats are gathered and ordered first.
    if (!decode_groups(table, record.offset, limits, hand_on)) {
      runs.clear();
      if (!decode_subtable(table, record.offset, seen, limits, runs)) {
        throw font_->error(describe_subtable(i + 1, record) +
                           " makes the reader look up more glyph ids than a 'cmap' table of " +
                           std::to_string(table.size()) +
                           " bytes can hold; its subtables share their glyph arrays over and over");
      }
      join_runs(runs);
      for (const auto& run : runs) hand_on(run);
    }
    // What was read of a file shortened meanwhile is no count of the font.
    font_->source->check_unchanged();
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
