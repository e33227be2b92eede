#include "core/sfnt/file_bytes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "core/file_error.h"
#include "tests/support/font_builder.h"

namespace korvasto {
namespace {

using testing::bytes;

// Reads small and large, inside the block kept, across its edges and at the
// end of the file, in an order that makes the block move back and forth:
// each gives the file's own bytes.
TEST(FileBytes, EveryReadGivesTheFilesBytes) {
  bytes data(40000);
  for (std::size_t i = 0; i < data.size(); ++i)
    data[i] = static_cast<std::uint8_t>(i * 7 + i / 251);
  const auto path = testing::fresh_directory("file-bytes") / "data.bin";
  testing::write_file(path, data);
  const file_bytes file(path);
  EXPECT_EQ(file.size(), data.size());
  const std::vector<std::pair<std::uint64_t, std::size_t>> reads{
      {0, 48},    {12, 16},       {16380, 8},     {16384, 4},   {30000, 6},
      {0, 4},     {39990, 10},    {40000, 0},     {100, 20000}, {32760, 16},
      {5, 16384}, {16383, 16385}, {24000, 16000}, {0, 40000},   {39999, 1}};
  for (const auto& [offset, count] : reads) {
    const auto got = file.read(offset, count);
    const auto from = data.begin() + static_cast<std::ptrdiff_t>(offset);
    EXPECT_EQ(got, bytes(from, from + static_cast<std::ptrdiff_t>(count)))
        << offset << "+" << count;
  }
}

#ifndef _WIN32
// Bytes kept from an earlier read stay what they were, but the next read of
// the file, or the check, says the file changed.
TEST(FileBytes, AFileShortenedAfterAReadIsCaughtByTheNextReadOrTheCheck) {
  const auto path = testing::fresh_directory("file-bytes-short") / "data.bin";
  testing::write_file(path, bytes(40000, 1));
  const file_bytes file(path);
  EXPECT_EQ(file.read(0, 4), bytes(4, 1));
  file.check_reads();
  std::filesystem::resize_file(path, 100);
  EXPECT_EQ(file.read(8, 4), bytes(4, 1));  // from the block read before
  file.check_reads();                       // nothing was read from the file since
  EXPECT_THROW(file.check_unchanged(), file_error);
  EXPECT_THROW(file.read(30000, 4), file_error);
}
#endif

}  // namespace
}  // namespace korvasto
