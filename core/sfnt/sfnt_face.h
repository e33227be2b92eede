// One face of a font file: its table directory, and its tables' bytes, or a
// part of them, read when asked for. The readers of the tables (cmap.h,
// maxp.h, name.h, os2.h, head.h, loca.h, glyf.h, cff.h) ask it for the
// bytes their question needs and no more.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/file_error.h"
#include "core/sfnt/sfnt_file.h"

namespace korvasto {

// Not for two threads at once, as its file.
class sfnt_face {
 public:
  // Face `index` of `file` (0 to face_count() - 1), its table directory read.
  // Throws file_error naming the face when the directory cannot be read.
  sfnt_face(std::shared_ptr<const sfnt_file> file, long index);

  const sfnt_file& file() const { return *file_; }
  long index() const { return index_; }

  // True when the directory lists table `tag` (four characters) with bytes,
  // or as a table WOFF2 transformed (whose 'loca' keeps none); nothing is
  // read.
  bool has(std::string_view tag) const;
  // The length of table `tag` as the directory gives it (unpacked, in a
  // WOFF file); nothing when there is none with bytes.
  std::optional<std::uint64_t> length(std::string_view tag) const;
  // Where the table `tag` that table() reads lies; nothing when there is
  // none with bytes.
  std::optional<table_place> place(std::string_view tag) const;
  // True when the directory lists table `tag` as one WOFF2 transformed.
  bool transformed(std::string_view tag) const;

  // The table's bytes, as sfnt_file::table gives them; nothing for a table
  // WOFF2 transformed, unless `transformed_too`. Every read is checked
  // against a change of the file (sfnt_file::check_reads). Throws
  // file_error naming the face.
  std::optional<std::vector<std::uint8_t>> table(std::string_view tag,
                                                 bool transformed_too = false) const;
  // The same, the file not checked: for a read that a check soon after
  // covers, as the count of a face checks its file before it starts.
  std::optional<std::vector<std::uint8_t>> unchecked_table(std::string_view tag) const;
  // The `length` bytes from `offset` of the table, cut at its end, as
  // sfnt_file::table_part reads them.
  std::optional<std::vector<std::uint8_t>> part(std::string_view tag, std::uint64_t offset,
                                                std::uint64_t length,
                                                bool transformed_too = false) const;

  // An error about the face, naming it when the file holds more than one.
  file_error error(const std::string& reason) const { return file_->error(index_, reason); }
  void check_unchanged() const { file_->check_unchanged(); }

 private:
  std::shared_ptr<const sfnt_file> file_;
  long index_;
  std::vector<table_place> tables_;
};

}  // namespace korvasto
