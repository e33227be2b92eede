// The sfnt container of a font file: a TrueType/OpenType font, a collection
// of them ("ttcf"), or either packed as WOFF (zlib) or WOFF2 (brotli). It
// lists the faces and each face's tables, and reads a table's bytes, or a
// part of them, when they are asked for, unpacking no more than that part
// (WOFF) or than the packed stream up to its end (WOFF2). Every offset and length is checked
// against the file before it is used.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/file_error.h"
#include "core/sfnt/file_bytes.h"
#include "core/sfnt/shared_work.h"

namespace korvasto {

// The most a table read may take: the largest real CJK fonts hold tables of
// a few tens of megabytes, and a sparse file may declare one of gigabytes.
inline constexpr std::uint64_t table_limit = std::uint64_t{128} << 20;

// The largest WOFF2 file read; real fonts, the largest CJK ones included,
// pack into a few tens of megabytes.
inline constexpr std::uint64_t woff2_file_limit = std::uint64_t{64} << 20;

// Where one table of a face lies. In a plain font or a collection: `offset`
// and `length` in the file. In a WOFF file: the packed bytes at `offset`,
// `packed` of them, which unpack to `length`. In a WOFF2 file: `offset` and
// `length` in the unpacked stream; `transformed` when WOFF2 changed the
// table's form ('glyf', 'loca', 'hmtx'), so that its bytes are not the table.
struct table_place {
  std::uint32_t tag = 0;
  std::uint64_t offset = 0;
  std::uint64_t length = 0;
  std::uint64_t packed = 0;
  bool transformed = false;
};

class woff2_stream;

// Its reads take turns, so that the jobs counting a collection's members on
// several threads share one open file and what it unpacked (a WOFF2 stream
// is unpacked once for all of them).
class sfnt_file {
 public:
  // Opens the file and reads its header. Throws file_error naming it when it
  // cannot be read, is no font of these kinds, or holds no face.
  explicit sfnt_file(const std::filesystem::path& path);
  // The file `other` opened, through a descriptor of its own, its header
  // read again: for another thread, whose reads then take no turns with it.
  struct duplicate_t {};
  sfnt_file(const sfnt_file& other, duplicate_t);
  ~sfnt_file();

  // A WOFF2 file unpacks its stream once for all its faces: a duplicate
  // would unpack it again.
  bool is_woff2() const { return container_ == container::woff2; }

  const std::filesystem::path& path() const { return file_.path(); }
  // How many faces the file holds: 1, or a collection's members as stored.
  long face_count() const { return faces_; }

  // The tables of face `face` (0 to face_count() - 1). Throws file_error
  // naming the face when its table directory cannot be read.
  std::vector<table_place> tables(long face) const;

  // The bytes of the first sound table `tag` of `tables`, face `face`'s;
  // nothing when there is none (none of that tag, an empty one, one lying
  // past the end of the file, or one that WOFF2 transformed, unless
  // `transformed_too`: then such a table's bytes are given as WOFF2 stores
  // them). Throws file_error naming the face when the table is larger than
  // table_limit or cannot be unpacked.
  std::optional<std::vector<std::uint8_t>> table(const std::vector<table_place>& tables,
                                                 std::uint32_t tag, long face,
                                                 bool transformed_too = false) const;
  // The same for the `length` bytes from `offset` of the table, cut at its
  // end (fewer, or none, where it is shorter): only they are read, a WOFF
  // table unpacked only as far as they reach, a WOFF2 stream only up to
  // their end. Only a part larger than table_limit is refused, not a large
  // table of which a part is read.
  std::optional<std::vector<std::uint8_t>> table_part(const std::vector<table_place>& tables,
                                                      std::uint32_t tag, long face,
                                                      std::uint64_t offset, std::uint64_t length,
                                                      bool transformed_too = false) const;

  // See file_bytes::check_unchanged and check_reads.
  void check_unchanged() const {
    const std::lock_guard lock(reading_);
    file_.check_unchanged();
  }
  void check_reads() const {
    const std::lock_guard lock(reading_);
    file_.check_reads();
  }

  // An error about face `face`, naming it when the file holds more than one.
  file_error error(long face, const std::string& reason) const;

  // What its faces work out once from the tables they share; one for the
  // file and all its duplicates.
  shared_work& shared() const { return *shared_; }

 private:
  enum class container { sfnt, collection, woff, woff2 };
  std::vector<table_place> sfnt_tables(std::uint64_t directory, long face) const;
  std::vector<table_place> woff_tables(long face) const;
  std::vector<table_place> woff2_tables(long face) const;
  void read_woff2_directory();
  bool parse_woff2_directory(std::span<const std::uint8_t> bytes);
  void read_header();
  std::vector<std::uint8_t> woff_part(const table_place& place, long face, std::uint64_t offset,
                                      std::uint64_t length) const;

  // Held by each read, since the file, its read window and the WOFF2
  // stream keep what they read last.
  mutable std::mutex reading_;
  file_bytes file_;
  container container_ = container::sfnt;
  long faces_ = 1;
  // Where a collection's member `face` starts.
  std::uint64_t member_offset(long face) const;
  // A block of a collection's member offsets, as stored, from member
  // members_first_ on.
  mutable std::vector<std::uint8_t> members_;
  mutable std::uint64_t members_first_ = 0;
  // A WOFF2 file's tables in stored order, the members of a WOFF2
  // collection as lists of positions in them, and the stream's decoder.
  std::vector<table_place> woff2_directory_;
  std::vector<std::vector<std::uint16_t>> woff2_members_;
  std::uint64_t stream_start_ = 0;
  std::unique_ptr<woff2_stream> stream_;
  std::shared_ptr<shared_work> shared_ = std::make_shared<shared_work>();
};

}  // namespace korvasto
