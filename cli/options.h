// The command line of korvasto-cli.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/own_chars.h"

namespace korvasto::cli {

enum class output_form { text, json, csv, markdown };

struct options {
  std::filesystem::path lists;  // Empty: the working directory.
  output_form form = output_form::text;
  std::optional<long> index;  // One member of each collection; nothing: every member.
  // List what this set or block lacks; empty (but given) for --vertical,
  // which lists no row.
  std::optional<std::string> missing;
  // With `missing` (--empty KEY): list instead the row's characters that
  // the face maps to glyphs that draw nothing.
  bool empty = false;
  // With `missing` (--sequences KEY): list instead the variation sequences
  // of the row's characters that the face maps.
  bool sequences = false;
  // With `missing` (--regional LANG KEY): list instead the row's characters
  // whose glyph 'locl' changes under this language system (a tag of four).
  std::optional<std::string> regional;
  // With `missing` empty (--vertical): list instead the characters marked
  // Tu or Tr that the face maps and 'vert' gives no glyph of their own.
  bool vertical = false;
  // Check the faces of one collection that are regions against each other
  // (--regional-check) instead of counting.
  bool regional_check = false;
  std::filesystem::path html;  // Write the HTML report here; empty: none.
  bool keep_going = false;
  // Files counted at a time; nothing: as many as the machine has cores.
  std::optional<unsigned> jobs;
  bool help = false;
  bool version = false;
  std::vector<std::filesystem::path> fonts;  // Files and folders, as given.
  std::vector<std::string> families;         // Installed faces of these families.
  bool installed = false;                    // Every installed face.
  // The row of the user's own characters: from this text file ("-": standard
  // input), or from this text.
  std::optional<std::filesystem::path> chars_file;
  std::optional<std::string> has;
  std::optional<std::string> rank;  // Sort the faces by their count of this key.
  // With `rank` (--min N or N%), only the faces whose count of the key
  // reaches N, or N% of its entries that can count.
  struct threshold {
    double value = 0;
    bool percent = false;
  };
  std::optional<threshold> rank_min;
  // Compare these two fonts instead of counting.
  std::optional<std::pair<std::filesystem::path, std::filesystem::path>> diff;
  bool code_points = false;  // U+XXXX in place of characters.
  // The run's faces as one, a fallback chain in the order given (--stack).
  bool stack = false;
  // The release gate: a face that misses one of these ends the run with
  // status 3; with --diff, the rows that may lose no character ("all": every
  // row).
  // --require KEY[=N|=N%]: the row's count, or its share, that every face
  // must reach (all of it when no N is given).
  struct requirement {
    std::string key;
    threshold at_least{100, true};
    std::string want;  // As the user reads it: "27000", "99.5%", "100%".
  };
  std::vector<requirement> requirements;
  std::vector<std::string> require_kept;
  std::filesystem::path badges;  // Write a badge per face and required row here.
};

// A command line that makes no sense, found while it is read or once the
// fonts it names are known (--missing given a collection); what() says why.
// Exit status 2.
class usage_error : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The option that lists one row's characters: "--empty", "--sequences" or
// "--missing".
std::string listing_option(const options& opts);

// Reads the arguments after the program name. Throws usage_error.
options parse_options(std::span<const std::string> args);

// The usage text (the options), ending in a newline; shown with a usage error.
std::string usage_text();

// The usage text, then the keys for --missing and the exit status: --help.
std::string help_text();

// The set and block keys, comma-separated, in catalogue order.
std::string coverage_keys();

// The set or block key (or "chars") that `text` names, letter case aside, or
// nothing.
std::optional<std::string> key_named(std::string_view text);

}  // namespace korvasto::cli
