// WOFF and WOFF2 files built in memory for tests that need one larger
// unpacked than packed: beside font_builder's plain fonts (and its woff(),
// which stores tables as they are).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/font_builder.h"

namespace korvasto::testing {

// The big-endian 32-bit field at `at` of `data`, written and read; both
// throw std::out_of_range past its end.
void set32(bytes& data, std::size_t at, std::uint32_t value);
std::uint32_t get32(const bytes& data, std::size_t at);

// Where table `tag` lies in the sfnt font `font`: its offset and length;
// {0, 0} when the font has none.
std::pair<std::size_t, std::size_t> find_table(const bytes& font, const std::string& tag);

// `font` as a WOFF file with one more table, 'zzzz': `zeros` zero bytes,
// deflated, so that a small file unpacks to a large font.
bytes woff_with_zeros(const bytes& font, std::size_t zeros);

// `font` as a WOFF2 file with one more table, 'zzzz' of `zeros` zero bytes,
// in a brotli stream of stored meta-blocks (no encoder needed); no table
// transformed. With `faces`, a collection of that many faces that all are
// `font`, sharing its tables.
bytes woff2_with_zeros(const bytes& font, std::size_t zeros, std::uint16_t faces = 0);

// `font` as a WOFF2 file with tables `more` after its own in the stream, the
// stream packed by `pack` (brotli); no table transformed. With `faces`, a
// collection as woff2_with_zeros makes.
bytes woff2_of(const bytes& font, const std::vector<table>& more, std::uint16_t faces,
               const std::function<bytes(const bytes&)>& pack);

}  // namespace korvasto::testing
