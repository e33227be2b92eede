// Fonts of kinds korvasto does not read (Type 1, bitmap), told apart by their
// names so that the message says what the file is rather than what it lacks.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace korvasto::cli {

// For a file named as a Type 1 font (.pfb, .pfa) or a bitmap font (.pcf,
// .pcf.gz, .bdf), in any letter case: why it is not counted. Nothing for any
// other name.
std::optional<std::string> other_font_reason(const std::filesystem::path& file);

// True when the folder `dir` or one of its sub-folders holds a file that
// other_font_reason names.
bool holds_other_fonts(const std::filesystem::path& dir);

// Why a folder holding only such fonts gives nothing to count.
std::string only_other_fonts_reason();

}  // namespace korvasto::cli
