#include "core/sfnt/sfnt_face.h"

#include <algorithm>

#include "core/sfnt/big_endian.h"

namespace korvasto {

sfnt_face::sfnt_face(std::shared_ptr<const sfnt_file> file, long index)
    : file_(std::move(file)), index_(index), tables_(file_->tables(index)) {}

bool sfnt_face::has(std::string_view name) const {
  const auto wanted = tag(name);
  return name.size() == 4 && std::any_of(tables_.begin(), tables_.end(), [&](const table_place& t) {
           return t.tag == wanted && (t.length != 0 || t.transformed);
         });
}

std::optional<std::uint64_t> sfnt_face::length(std::string_view name) const {
  const auto wanted = tag(name);
  const auto place = std::find_if(tables_.begin(), tables_.end(), [&](const table_place& t) {
    return name.size() == 4 && t.tag == wanted && t.length != 0;
  });
  if (place == tables_.end()) return std::nullopt;
  return place->length;
}

std::optional<table_place> sfnt_face::place(std::string_view name) const {
  const auto wanted = tag(name);
  const auto place = std::find_if(tables_.begin(), tables_.end(), [&](const table_place& t) {
    return name.size() == 4 && t.tag == wanted && t.length != 0;
  });
  if (place == tables_.end()) return std::nullopt;
  return *place;
}

bool sfnt_face::transformed(std::string_view name) const {
  const auto wanted = tag(name);
  return name.size() == 4 && std::any_of(tables_.begin(), tables_.end(), [&](const table_place& t) {
           return t.tag == wanted && t.transformed;
         });
}

std::optional<std::vector<std::uint8_t>> sfnt_face::table(std::string_view name,
                                                          bool transformed_too) const {
  if (name.size() != 4) return std::nullopt;
  auto bytes = file_->table(tables_, tag(name), index_, transformed_too);
  file_->check_reads();
  return bytes;
}

std::optional<std::vector<std::uint8_t>> sfnt_face::unchecked_table(std::string_view name) const {
  if (name.size() != 4) return std::nullopt;
  return file_->table(tables_, tag(name), index_);
}

std::optional<std::vector<std::uint8_t>> sfnt_face::part(std::string_view name,
                                                         std::uint64_t offset, std::uint64_t length,
                                                         bool transformed_too) const {
  if (name.size() != 4) return std::nullopt;
  auto bytes = file_->table_part(tables_, tag(name), index_, offset, length, transformed_too);
  file_->check_reads();
  return bytes;
}

}  // namespace korvasto
