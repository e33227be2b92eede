#include "core/sfnt/sfnt_file.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <memory>
#include <new>

#include "core/sfnt/big_endian.h"
#include "core/sfnt/woff2_stream.h"

namespace korvasto {
namespace {

std::string mebibytes(std::uint64_t bytes) { return std::to_string(bytes >> 20) + " MiB"; }

std::string tag_text(std::uint32_t tag) {
  std::string text = "'";
  for (int shift = 24; shift >= 0; shift -= 8) {
    const auto c = static_cast<char>((tag >> shift) & 0xFF);
    text += c >= 0x20 && c < 0x7F ? c : '?';
  }
  return text + "'";
}

constexpr std::uint64_t directory_guess = 32;

const std::string not_a_font =
    "cannot be read as a font: it is no TrueType or OpenType font, collection, WOFF or WOFF2 file";

// The kinds of outline a font's header may name: TrueType (1.0 and 'true'),
// CFF ('OTTO') and PostScript Type 1 ('typ1'); and the versions that old
// Macintosh keyboard and last-resort fonts, and a few others, carry, which
// FreeType has always opened and whose 'cmap' is read like any other.
bool is_sfnt_version(std::uint32_t version) {
  return version == 0x00010000 || version == tag("OTTO") || version == tag("true") ||
         version == tag("typ1") || version == 0x00020000 || version == 0xA56B6264 ||
         version == 0xA56C7374;
}

// The tags a WOFF2 table directory gives by number.
constexpr std::array<const char*, 63> woff2_known_tags{
    "cmap", "head", "hhea", "hmtx", "maxp", "name", "OS/2", "post", "cvt ", "fpgm", "glyf",
    "loca", "prep", "CFF ", "VORG", "EBDT", "EBLC", "gasp", "hdmx", "kern", "LTSH", "PCLT",
    "VDMX", "vhea", "vmtx", "BASE", "GDEF", "GPOS", "GSUB", "EBSC", "JSTF", "MATH", "CBDT",
    "CBLC", "COLR", "CPAL", "SVG ", "sbix", "acnt", "avar", "bdat", "bloc", "bsln", "cvar",
    "fdsc", "feat", "fmtx", "fvar", "gvar", "hsty", "just", "lcar", "mort", "morx", "opbd",
    "prop", "trak", "Zapf", "Silf", "Glat", "Gloc", "Feat", "Sill"};

// Reads the variable-length numbers of a WOFF2 directory, each checked.
struct woff2_reader {
  font_span bytes;
  std::uint64_t at = 0;
  bool ok = true;

  std::uint32_t u8() {
    if (!holds(bytes, at, 1)) return ok = false, 0;
    return bytes[at++];
  }
  std::uint32_t u32() {
    if (!holds(bytes, at, 4)) return ok = false, 0;
    at += 4;
    return be32(bytes, at - 4);
  }
  std::uint32_t base128() {
    std::uint64_t value = 0;
    for (int i = 0; i < 5; ++i) {
      const auto b = u8();
      if (!ok || (i == 0 && b == 0x80)) return ok = false, 0;
      value = value << 7 | (b & 0x7F);
      if ((b & 0x80) == 0) {
        if (value > 0xFFFFFFFF) return ok = false, 0;
        return static_cast<std::uint32_t>(value);
      }
    }
    return ok = false, 0;
  }
  std::uint32_t u255() {
    const auto code = u8();
    if (code == 253) {
      const auto high = u8();
      return high << 8 | u8();
    }
    if (code == 254) return 253 * 2 + u8();
    if (code == 255) return 253 + u8();
    return code;
  }
};

}  // namespace

sfnt_file::~sfnt_file() = default;

sfnt_file::sfnt_file(const std::filesystem::path& path) : file_(path) { read_header(); }

sfnt_file::sfnt_file(const sfnt_file& other, duplicate_t)
    : file_(other.file_.duplicate()), shared_(other.shared_) {
  read_header();
}

void sfnt_file::read_header() {
  const auto& path = file_.path();
  const auto size = file_.size();
  const auto start = file_.read(0, static_cast<std::size_t>(std::min<std::uint64_t>(size, 48)));
  const auto version = be32(start, 0);
  if (start.size() < 12) throw file_error(path, not_a_font);
  if (version == tag("ttcf")) {
    container_ = container::collection;
    const std::uint64_t count = be32(start, 8);
    // Members may share their tables, but each takes its four bytes of the
    // header: the header bounds how many there are.
    if (count == 0) throw file_error(path, "the collection holds no face");
    if (count > (size - 12) / 4) {
      throw file_error(path, "cannot be read as a font: its header lists " + std::to_string(count) +
                                 " faces, more than a file of " + std::to_string(size) +
                                 " bytes can hold");
    }
    faces_ = static_cast<long>(count);

  } else if (version == tag("wOFF")) {
    container_ = container::woff;
  } else if (version == tag("wOF2")) {
    container_ = container::woff2;
    if (size > woff2_file_limit) {
      throw file_error(path, "the WOFF2 file is " + std::to_string(size) +
                                 " bytes, more than the " + mebibytes(woff2_file_limit) +
                                 " a WOFF2 file may take; no real font packs to as much, so it "
                                 "is refused");
    }
    read_woff2_directory();
  } else if (!is_sfnt_version(version)) {
    throw file_error(path, not_a_font);
  }
}

file_error sfnt_file::error(long face, const std::string& reason) const {
  return faces_ > 1 ? file_error(path(), face, reason) : file_error(path(), reason);
}

std::vector<table_place> sfnt_file::tables(long face) const {
  const std::lock_guard lock(reading_);
  switch (container_) {
    case container::sfnt:
      return sfnt_tables(0, face);
    case container::collection:
      return sfnt_tables(member_offset(face), face);
    case container::woff:
      return woff_tables(face);
    case container::woff2:
      return woff2_tables(face);
  }
  return {};
}

std::uint64_t sfnt_file::member_offset(long face) const {
  // The offsets are read a block at a time, as the members are mostly read
  // in order: a header may list a billion members of a sparse file. Read one
  // by one through the file's read window, which each member's directory
  // takes in between, a collection of 1,000,000 members sharing one font's
  // tables takes 1.4 times as long with --jobs 1 (13.2 vs 9.4 s, two runs).
  constexpr std::uint64_t block = 16384;
  const auto index = static_cast<std::uint64_t>(face);
  if (index < members_first_ || index >= members_first_ + members_.size() / 4) {
    members_first_ = index - index % block;
    const auto count =
        std::min<std::uint64_t>(block, static_cast<std::uint64_t>(faces_) - members_first_);
    members_ = file_.read(12 + 4 * members_first_, static_cast<std::size_t>(4 * count));
  }
  return be32(members_, 4 * (index - members_first_));
}

std::vector<table_place> sfnt_file::sfnt_tables(std::uint64_t directory, long face) const {
  const auto size = file_.size();
  if (directory > size || size - directory < 12) {
    throw error(face,
                "cannot be read as a font: its table directory lies past the end of the file");
  }
  // Real fonts list a few dozen tables: one read takes header and entries.
  // The version of a collection's member is not looked at: only its tables
  // can make it fail (the file's own version was checked when it was opened).
  auto entries = file_.read(directory, static_cast<std::size_t>(std::min<std::uint64_t>(
                                           size - directory, 12 + 16 * directory_guess)));
  // A directory that runs past the end of the file gives the entries that
  // lie inside it.
  const std::uint64_t count =
      std::min<std::uint64_t>(be16(entries, 4), (size - directory - 12) / 16);
  if (entries.size() < 12 + 16 * count) {
    entries = file_.read(directory, static_cast<std::size_t>(12 + 16 * count));
  }
  entries.erase(entries.begin(), entries.begin() + 12);
  std::vector<table_place> tables;
  tables.reserve(static_cast<std::size_t>(count));
  for (std::uint64_t i = 0; i < count; ++i) {
    const auto at = 16 * i;
    const std::uint64_t offset = be32(entries, at + 8), length = be32(entries, at + 12);
    // A table that does not lie inside the file is passed over.
    if (length == 0 || offset > size || length > size - offset) continue;
    tables.push_back({be32(entries, at), offset, length, length, false});
  }
  return tables;
}

std::vector<table_place> sfnt_file::woff_tables(long face) const {
  const auto size = file_.size();
  if (size < 44) throw error(face, "cannot be read as a font: its WOFF header is cut short");
  const auto header = file_.read(0, 44);
  const std::uint64_t count = be16(header, 12);
  if ((size - 44) / 20 < count) {
    throw error(face,
                "cannot be read as a font: its WOFF table directory runs past the end of "
                "the file");
  }
  const auto entries = file_.read(44, static_cast<std::size_t>(20 * count));
  std::vector<table_place> tables;
  for (std::uint64_t i = 0; i < count; ++i) {
    const auto at = 20 * i;
    const std::uint64_t offset = be32(entries, at + 4), packed = be32(entries, at + 8),
                        length = be32(entries, at + 12);
    if (length == 0 || offset > size || packed > size - offset) continue;
    tables.push_back({be32(entries, at), offset, length, packed, false});
  }
  return tables;
}

// Reads the table directory of a WOFF2 file, and a collection's list of
// members, from `bytes`, the file's first bytes; false when they are not
// all in `bytes`, or are broken.
bool sfnt_file::parse_woff2_directory(font_span bytes) {
  woff2_directory_.clear();
  woff2_members_.clear();
  woff2_reader in{bytes, 48};
  const auto count = be16(bytes, 12);
  std::uint64_t offset = 0;
  for (std::uint32_t i = 0; i < count && in.ok; ++i) {
    const auto flags = in.u8();
    const auto table_tag = (flags & 0x3F) == 0x3F ? in.u32() : tag(woff2_known_tags[flags & 0x3F]);
    const bool glyph_table = table_tag == tag("glyf") || table_tag == tag("loca");
    const unsigned version = flags >> 6;
    const bool transformed = glyph_table ? version == 0 : version != 0;
    const std::uint64_t length = in.base128();
    const std::uint64_t stored = transformed ? in.base128() : length;
    woff2_directory_.push_back({table_tag, offset, stored, stored, transformed});
    offset += stored;
  }
  if (in.ok && be32(bytes, 4) == tag("ttcf")) {
    in.u32();  // the collection's version
    const auto members = in.u255();
    for (std::uint32_t m = 0; m < members && in.ok; ++m) {
      std::vector<std::uint16_t> member(in.u255());
      in.u32();  // the member's flavor
      for (auto& index : member) {
        index = static_cast<std::uint16_t>(in.u255());
        if (index >= woff2_directory_.size()) in.ok = false;
      }
      woff2_members_.push_back(std::move(member));
    }
    if (in.ok && members == 0) throw file_error(path(), "the collection holds no face");
    faces_ = static_cast<long>(members);
  }
  stream_start_ = in.at;
  return in.ok;
}

void sfnt_file::read_woff2_directory() {
  const auto size = file_.size();
  if (size < 48)
    throw file_error(path(), "cannot be read as a font: its WOFF2 header is cut short");
  // The directory is mostly a few hundred bytes; read more only when it
  // runs on.
  for (std::uint64_t piece = 4096;; piece *= 4) {
    const auto bytes = file_.read(0, static_cast<std::size_t>(std::min(piece, size)));
    if (parse_woff2_directory(bytes)) break;
    if (piece >= size) {
      throw file_error(path(), "cannot be read as a font: its WOFF2 table directory is broken");
    }
  }
  const std::uint64_t packed = be32(file_.read(20, 4), 0);
  if (packed > size - stream_start_) {
    throw file_error(path(),
                     "cannot be read as a font: its WOFF2 stream runs past the end of "
                     "the file");
  }
  // What the reader reads of every face is kept as it passes: the whole
  // 'cmap', and the first bytes of the small tables, never more than a real
  // font's of them, however large a table says it is.
  std::vector<std::pair<std::uint64_t, std::uint64_t>> kept;
  for (const auto& table : woff2_directory_) {
    // The transformed 'glyf' the check of empty glyphs reads, when small: it
    // lies before 'maxp' and 'name', so that reading it after them unpacked
    // the stream again, and a WOFF2 font under 50 KB took 2.5 unpackings.
    if (table.transformed && table.tag == tag("glyf") && table.length <= (1 << 20)) {
      kept.emplace_back(table.offset, table.length);
    }
    if (table.transformed || table.length == 0) continue;
    std::uint64_t wanted = 0;
    if (table.tag == tag("cmap")) wanted = table.length;
    if (table.tag == tag("maxp") || table.tag == tag("head") || table.tag == tag("OS/2")) {
      wanted = 128;
    }
    if (table.tag == tag("name")) wanted = 64 << 10;
    if (wanted != 0) kept.emplace_back(table.offset, std::min(wanted, table.length));
  }
  stream_ = std::make_unique<woff2_stream>(file_, stream_start_, packed, kept);
}

std::vector<table_place> sfnt_file::woff2_tables(long face) const {
  if (woff2_members_.empty()) return woff2_directory_;
  std::vector<table_place> tables;
  for (const auto index : woff2_members_[static_cast<std::size_t>(face)]) {
    tables.push_back(woff2_directory_[index]);
  }
  return tables;
}

std::optional<std::vector<std::uint8_t>> sfnt_file::table(const std::vector<table_place>& tables,
                                                          std::uint32_t table_tag, long face,
                                                          bool transformed_too) const {
  return table_part(tables, table_tag, face, 0, table_limit + 1, transformed_too);
}

std::vector<std::uint8_t> sfnt_file::woff_part(const table_place& place, long face,
                                               std::uint64_t offset, std::uint64_t length) const {
  const auto broken = [&](const std::string& what) {
    return error(face,
                 "cannot be read as a font: its WOFF " + tag_text(place.tag) + " table " + what);
  };
  if (place.packed == place.length)
    return file_.read(place.offset + offset, static_cast<std::size_t>(length));
  if (place.packed > place.length) throw broken("is packed larger than it unpacks");
  // Unpacked a piece at a time, and only as far as the part reaches: a table
  // padded to many megabytes packs to a few bytes, and the part asked for
  // is mostly its first kilobytes.
  z_stream stream{};
  if (inflateInit(&stream) != Z_OK) throw std::bad_alloc();
  const std::unique_ptr<z_stream, int (*)(z_stream*)> end_stream(&stream, inflateEnd);
  constexpr std::uint64_t piece = 64 << 10;
  std::vector<std::uint8_t> out(static_cast<std::size_t>(length));
  std::vector<std::uint8_t> packed, passed;
  std::uint64_t read = 0, unpacked = 0;
  const auto end = offset + length;
  while (unpacked < end) {
    if (stream.avail_in == 0) {
      if (read == place.packed) throw broken("cannot be unpacked");
      const auto count = std::min(piece, place.packed - read);
      packed = file_.read(place.offset + read, static_cast<std::size_t>(count));
      read += count;
      stream.next_in = packed.data();
      stream.avail_in = static_cast<uInt>(packed.size());
    }
    // Bytes before the part pass through a piece of their own.
    std::uint8_t* target = nullptr;
    std::uint64_t room = 0;
    if (unpacked < offset) {
      passed.resize(static_cast<std::size_t>(piece));
      target = passed.data();
      room = std::min(piece, offset - unpacked);
    } else {
      target = out.data() + (unpacked - offset);
      room = std::min(piece, end - unpacked);
    }
    stream.next_out = target;
    stream.avail_out = static_cast<uInt>(room);
    const auto result = inflate(&stream, Z_NO_FLUSH);
    unpacked += room - stream.avail_out;
    if (result == Z_STREAM_END) {
      if (unpacked < end) throw broken("cannot be unpacked");
      break;
    }
    if (result != Z_OK && result != Z_BUF_ERROR) throw broken("cannot be unpacked");
    if (result == Z_BUF_ERROR && stream.avail_in != 0) throw broken("cannot be unpacked");
  }
  return out;
}

std::optional<std::vector<std::uint8_t>> sfnt_file::table_part(
    const std::vector<table_place>& tables, std::uint32_t table_tag, long face,
    std::uint64_t offset, std::uint64_t length, bool transformed_too) const {
  const auto place = std::find_if(tables.begin(), tables.end(), [&](const table_place& t) {
    return t.tag == table_tag && t.length != 0;
  });
  if (place == tables.end() || (place->transformed && !transformed_too)) return std::nullopt;
  if (offset >= place->length) return std::vector<std::uint8_t>{};
  length = std::min(length, place->length - offset);
  const auto refuse = [&](std::uint64_t bytes) {
    return error(face, "reading it needs more memory than the " + mebibytes(table_limit) +
                           " a font may take (its " + tag_text(table_tag) + " table is " +
                           std::to_string(bytes) +
                           " bytes); no real font needs as much, so "
                           "it is refused");
  };
  if (length > table_limit) throw refuse(place->length);
  const std::lock_guard lock(reading_);
  switch (container_) {
    case container::sfnt:
    case container::collection:
      return file_.read(place->offset + offset, static_cast<std::size_t>(length));
    case container::woff:
      return woff_part(*place, face, offset, length);
    case container::woff2: {
      if (place->offset + offset + length > table_limit) {
        throw refuse(place->offset + offset + length);
      }
      std::string failure;
      auto bytes = stream_->bytes(place->offset + offset, length, failure);
      if (!bytes) throw error(face, "cannot be read as a font: " + failure);
      return bytes;
    }
  }
  return std::nullopt;
}

}  // namespace korvasto
