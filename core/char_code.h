// What the font reader hands the counter: character codes, one at a time.
#pragma once

#include <cstdint>
#include <functional>

namespace korvasto {

using char_code = std::uint32_t;

// Receives one character code.
using code_sink = std::function<void(char_code)>;

// A sequence of character codes, read once from front to back: calling it
// hands every code to the sink, in order. It may throw a file_error while it
// produces codes (a font subtable that cannot be decoded); that ends the count.
using code_source = std::function<void(const code_sink&)>;

}  // namespace korvasto
