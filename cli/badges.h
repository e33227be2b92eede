// --badge DIR: a shields.io endpoint badge for each counted face and row of
// --require, a small JSON file a README's badge reads its figures from.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "core/counted_face.h"

namespace korvasto::cli {

// {"schemaVersion": 1, "label": "<key>", "message": "6763/6763", "color":
// "green"} and a newline: how many of the row's entries that can count the
// face maps, of how many, the colour after that share: green at 100%, yellow from 90%,
// orange from 50%, red below.
std::string badge_json(const requirement_check& row);

// Whether `text`, the start of a file, is one that badge_json wrote.
bool is_badge(std::string_view text);

// The part of the badges' names that stands for each of `files` (paths as
// given): the file's name, or, where two of the files have one name
// (letter case aside), the whole path. Either way a character that is
// unsafe in a file name (a separator, one of < > : " | ? * %, a control
// character, a byte that is not UTF-8) is written %XX, so that two
// different paths never give one name; a part too long for a file name is
// cut and ends in a hash of the whole.
std::vector<std::string> badge_name_parts(const std::vector<std::string>& files);

// The part for a stack of `files` (--stack): theirs, joined by "+".
std::string stack_badge_name_part(const std::vector<std::string>& files);

// The badges of a run: "<part>-<face index>-<key>.json" in one folder.
class badge_folder {
 public:
  // Makes `dir` when it does not exist; `parts` are the run's files' parts
  // (badge_name_parts). Throws output_failure.
  badge_folder(std::filesystem::path dir, std::vector<std::string> parts);

  // Writes the badges of `face`, of the file whose part is `parts[file]`. A badge
  // file already there is replaced as a report is (see replace_report); a
  // file of that name that is no badge is left as it is, and the run ends.
  // Throws output_failure.
  void write(const counted_face& face, std::size_t file) const;

 private:
  std::filesystem::path dir_;
  std::vector<std::string> parts_;
};

}  // namespace korvasto::cli
