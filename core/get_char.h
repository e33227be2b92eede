// The font reader: the character codes a TrueType/OpenType font maps, taken
// from its 'cmap' table. The file's container is read by core/sfnt/.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/char_code.h"
#include "core/sfnt/cmap_records.h"

namespace korvasto {

// Shows the user a message and returns when it has been dismissed.
using message_box = std::function<void(std::string_view title, std::string_view message)>;

struct open_font;
class sfnt_face;
class sfnt_file;

// The codes of one opened font, subtable after subtable in stored order, in
// runs. The subtables' bytes are checked when the font is opened and decoded
// here, when the consumer reaches them, so a subtable that cannot be decoded
// throws file_error from here. Copies share the open font; it is closed when
// the last copy goes.
//
// Only Unicode subtables are read (holds_unicode); skipped, yielding
// nothing: every other subtable, variation-sequence subtables (even broken
// ones), a record whose subtable an earlier record already gave (records
// sharing one offset), codes that a subtable of the same format already
// gave, and codes mapped to the missing glyph or to a glyph the font does not
// have (glyph ids from maxp.numGlyphs on; with no 'maxp', or one too short to
// give the count, every glyph id from 1 to 65,535 is taken for the font's).
// Codes above the last block code are not read, since they cannot
// count. So a code repeats only when subtables of different formats map it.
// Within a subtable the runs ascend and do not touch. The work is bounded by
// the table's bytes: a table that would make the reader look up far more
// glyph ids than its bytes hold is refused with file_error.
class font_char_list {
 public:
  explicit font_char_list(std::shared_ptr<open_font> font) : font_(std::move(font)) {}
  void operator()(const run_sink& sink) const;
  // The same codes one at a time.
  void operator()(const code_sink& sink) const;

  // How many faces the file holds: 1 for a plain font, the members of a
  // collection.
  long face_count() const;
  // The face's family and style name as the font names them, e.g.
  // "Noto Sans CJK SC Regular" or "宋体 常规"; empty when the font names
  // neither, or when its 'name' table cannot be read (a WOFF table that does
  // not unpack): the names only label a face. See face_name_of.
  std::string face_name() const;
  // Every family name the face gives, in all its languages; none when the
  // face's name is empty for want of a table. See family_names_of.
  std::vector<std::string> family_names() const;

  // The bytes of the face's table `tag` (four characters, e.g. "OS/2",
  // "head", "loca", "glyf", "CFF ", "CFF2"), read from the file when asked
  // for. Nothing when the face has no such table (an empty one, or one lying
  // past the end of the file, counts as none), and for the tables that WOFF2
  // stores transformed ('glyf', 'loca', 'hmtx' mostly), whose bytes are not
  // the table. Throws file_error as font_import_face does: the table is
  // larger than table_limit, cannot be unpacked, or the file changed.
  std::optional<std::vector<std::uint8_t>> table(std::string_view tag) const;
  // Throws file_error ("changed while it was read") when the file's size or
  // modification time is no longer what it was when the face was opened.
  void check_unchanged() const;
  // True when the face's table directory lists table `tag` with bytes, or
  // as a table WOFF2 transformed (whose 'loca' keeps none); nothing is read.
  bool has_table(std::string_view tag) const;
  // The face's 'cmap' table, as read when it was opened (read_cmap in
  // core/sfnt/cmap.h: as far as its subtables reach), its records in
  // stored order, and which of them hold a subtable that can be decoded.
  std::span<const std::uint8_t> cmap() const;
  const std::vector<cmap_record>& cmap_records() const;
  const std::vector<bool>& sound_records() const;
  // Glyphs 1 to glyph_count() - 1 are the face's: 'maxp' gives the count,
  // and without it every 16-bit glyph id counts.
  std::uint32_t glyph_count() const;
  // The face as the font reader opened it, for the readers of its tables
  // (core/sfnt/).
  const sfnt_face& face() const;
  // How many glyph ids a walk of the 'cmap' may look up: bounded by the
  // table's bytes, since subtables can share their glyph arrays.
  std::uint64_t lookup_budget() const;

 private:
  std::shared_ptr<open_font> font_;
};

// Shows "Loaded file: <path>" titled "Progress" through `progress` (when
// given), then opens the font at `path` (face 0 of a collection) and takes the
// list of its 'cmap' subtables.
// Throws file_error naming the file when it cannot be read, is not a font, or
// has no usable 'cmap' table, or no Unicode subtable in it.
font_char_list font_import(const std::filesystem::path& path, const message_box& progress = {});

// Opens face `face_index` of the font at `path`, without a message. Reads
// WOFF and WOFF2 files as well. Throws file_error as font_import does, and
// when the file has no such face. In a collection of more than one face the
// error names the face ("<file>, face N: <reason>").
font_char_list font_import_face(const std::filesystem::path& path, long face_index);

// One font file opened for all of its faces: the faces of a collection are
// opened one after another from one open file, each for the cost of its own
// bytes (its table directory and the tables read). A table read is capped
// (table_limit in core/sfnt/sfnt_file.h); a face that needs more is refused
// with an error that says so. Copies share the open file; the faces opened
// from it may be read on several threads, their reads taking turns.
class font_file {
 public:
  // Opens the file and reads its header. Throws file_error naming it when it
  // cannot be read, is no font, or holds no face.
  explicit font_file(const std::filesystem::path& path);

  // Face `face_index`, as font_import_face opens it: any member of a
  // collection, as many as its header lists.
  font_char_list face(long face_index) const;

  // As font_face_count.
  long face_count() const;

  // The same open file for another thread to count faces of, through a
  // descriptor of its own, so that their reads need not take turns; a WOFF2
  // file is shared as it is, since its stream is unpacked once for all its
  // faces. Throws file_error when the system has no descriptor to spare.
  font_file for_another_thread() const;

 private:
  explicit font_file(std::shared_ptr<const sfnt_file> file) : file_(std::move(file)) {}
  std::shared_ptr<const sfnt_file> file_;
};

// How many faces the file at `path` holds (1 for a plain font, never 0), even
// when some of them, the first included, cannot be opened. Throws file_error
// when the file cannot be read, is no font, or holds no face.
long font_face_count(const std::filesystem::path& path);

}  // namespace korvasto
