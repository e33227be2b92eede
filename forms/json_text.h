#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace korvasto::forms {

// `text` as a JSON string literal, quotes included. Bytes that are not UTF-8
// (a POSIX file name may hold any) become U+FFFD so the output stays JSON.
std::string json_string(std::string_view text);

// `text` with each byte that starts no UTF-8 character replaced by U+FFFD, as
// json_string replaces it: JSON and CSV carry the same names.
std::string valid_utf8(std::string_view text);

// `value` in base 36, lower-case digits: the short numbers of the report's
// runs and of a temporary file's name.
std::string base36(std::uint32_t value);

}  // namespace korvasto::forms
