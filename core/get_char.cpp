#include "core/get_char.h"

#include <algorithm>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/block_range.h"
#include "core/code_bits.h"
#include "core/code_runs.h"
#include "core/file_error.h"
#include "core/sfnt/big_endian.h"
#include "core/sfnt/cmap.h"
#include "core/sfnt/cmap_records.h"
#include "core/sfnt/maxp.h"
#include "core/sfnt/name.h"
#include "core/sfnt/sfnt_face.h"
#include "core/sfnt/sfnt_file.h"

namespace korvasto {

struct open_font {
  explicit open_font(sfnt_face opened) : face(std::move(opened)) {}

  sfnt_face face;
  // The raw 'cmap' table, its records in stored order, and which of them
  // hold a subtable that can be decoded.
  std::vector<std::uint8_t> cmap;
  // The whole table's, which may be longer than what its subtables reach.
  std::uint64_t cmap_length = 0;
  std::vector<cmap_record> records;
  std::vector<bool> sound;
  // Glyphs 1 to glyph_count - 1 are the font's.
  std::uint32_t glyph_count = 0;

  file_error error(const std::string& reason) const { return face.error(reason); }
  // The names only label a face: a 'name' table that cannot be read is
  // taken as none, unless the file changed, which fails the face as any
  // read does.
  std::optional<std::vector<std::uint8_t>> name_table() const {
    try {
      return read_name(face);
    } catch (const file_error&) {
      face.check_unchanged();
      return std::nullopt;
    }
  }
};

namespace {

// The codes a subtable of a format read before gave, for the next to pass
// over.
class codes_given : public known_codes {
 public:
  explicit codes_given(const code_bits& bits) : bits_(bits) {}
  char_code next_unknown(char_code code, char_code stop) const override {
    return bits_.next(code, false, stop);
  }

 private:
  const code_bits& bits_;
};

// Without 'maxp' no glyph id can be shown to lie past the font's glyphs, so
// every 16-bit one counts.
constexpr std::uint32_t glyphs_without_maxp = 0x10000;

// Glyph ids a reader may look up: far more than any real font's subtables
// hold (each id of a glyph array takes two bytes of the table, and each is
// normally read once), yet bounded, since subtables can share their glyph
// arrays and each make the reader look them all up again.
constexpr std::uint64_t lookups_per_byte = 16;
constexpr std::uint64_t lookups_floor = std::uint64_t{1} << 20;

font_char_list import_face(std::shared_ptr<const sfnt_file> file, long face_index) {
  const auto faces = file->face_count();
  if (face_index < 0 || face_index >= faces) {
    throw file_error(file->path(), "has no face " + std::to_string(face_index) + " (it holds " +
                                       std::to_string(faces) + ")");
  }
  auto font = std::make_shared<open_font>(sfnt_face(std::move(file), face_index));
  // The read of 'maxp' that follows checks the file for both.
  auto cmap = read_cmap(font->face);
  if (!cmap) throw font->error("the font has no 'cmap' table");
  font->cmap = std::move(*cmap);
  font->cmap_length = font->face.length("cmap").value_or(0);
  font->glyph_count = maxp_glyph_count(font->face).value_or(glyphs_without_maxp);
  const table_bytes table(font->cmap);
  font->records = read_cmap_records(table);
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

font_file::font_file(const std::filesystem::path& path)
    : file_(std::make_shared<const sfnt_file>(path)) {}

font_file font_file::for_another_thread() const {
  if (file_->is_woff2()) return *this;
  return font_file(std::make_shared<const sfnt_file>(*file_, sfnt_file::duplicate_t{}));
}

font_char_list font_file::face(long face_index) const { return import_face(file_, face_index); }

long font_file::face_count() const { return file_->face_count(); }

long font_char_list::face_count() const { return font_->face.file().face_count(); }

const sfnt_face& font_char_list::face() const { return font_->face; }

std::string font_char_list::face_name() const {
  const auto name = font_->name_table();
  return name ? face_name_of(*name) : std::string();
}

std::vector<std::string> font_char_list::family_names() const {
  const auto name = font_->name_table();
  return name ? family_names_of(*name) : std::vector<std::string>();
}

std::optional<std::vector<std::uint8_t>> font_char_list::table(std::string_view name) const {
  return font_->face.table(name);
}

bool font_char_list::has_table(std::string_view name) const { return font_->face.has(name); }

void font_char_list::check_unchanged() const { font_->face.check_unchanged(); }

std::span<const std::uint8_t> font_char_list::cmap() const { return font_->cmap; }

const std::vector<cmap_record>& font_char_list::cmap_records() const { return font_->records; }

const std::vector<bool>& font_char_list::sound_records() const { return font_->sound; }

std::uint32_t font_char_list::glyph_count() const { return font_->glyph_count; }

std::uint64_t font_char_list::lookup_budget() const {
  return lookups_floor + lookups_per_byte * font_->cmap_length;
}

void font_char_list::operator()(const run_sink& sink) const {
  const table_bytes table(font_->cmap);
  // What was read of a file changed since is no count of the font.
  font_->face.check_unchanged();
  decode_limits limits{font_->glyph_count, lookup_budget(), code_bits::end - 1};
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
      const codes_given known(seen);
      if (!decode_subtable(table, record.offset, first_of_format ? nullptr : &known, limits,
                           runs)) {
        throw font_->error(describe_subtable(i + 1, record) +
                           " makes the reader look up more glyph ids than a 'cmap' table of " +
                           std::to_string(font_->cmap_length) +
                           " bytes can hold; its subtables share their glyph arrays over and over");
      }
      join_runs(runs);
      for (const auto& run : runs) hand_on(run);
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
