// The packed stream of a WOFF2 file: its tables, one after another, as one
// brotli stream. It is unpacked only as far as the tables read reach, once
// for all the faces of a collection, and of what it unpacks to only the
// tables asked for are kept: the outlines that lie before 'name' in most
// files are passed through, not held.
#pragma once

#include <brotli/decode.h>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/sfnt/big_endian.h"
#include "core/sfnt/file_bytes.h"

namespace korvasto {

class woff2_stream {
 public:
  // The `packed` bytes at `offset` of `file`, which must outlive the stream.
  // The bytes from each of `kept` (offset and length in the unpacked stream)
  // are kept as they pass, for bytes() to give without unpacking again.
  woff2_stream(const file_bytes& file, std::uint64_t offset, std::uint64_t packed,
               const std::vector<std::pair<std::uint64_t, std::uint64_t>>& kept);

  // The `length` bytes at `offset` of the unpacked stream, unpacked as far
  // as needed (from the start again for a part passed and not kept).
  // Nothing, with the reason in `failure`, when the stream is broken or ends
  // before them.
  std::optional<std::vector<std::uint8_t>> bytes(std::uint64_t offset, std::uint64_t length,
                                                 std::string& failure);

 private:
  struct decoder_free {
    void operator()(BrotliDecoderState* state) const { BrotliDecoderDestroyInstance(state); }
  };
  void restart();
  // Unpacks up to `end`, copying what passes into the parts kept; false on
  // failure.
  bool unpack_to(std::uint64_t end, std::string& failure);
  void keep(std::uint64_t at, const std::uint8_t* data, std::size_t count);

  const file_bytes& file_;
  std::uint64_t start_, end_;
  std::uint64_t next_ = 0;  // Of the packed bytes, the next to read.
  std::unique_ptr<BrotliDecoderState, decoder_free> decoder_;
  std::vector<std::uint8_t> packed_;  // Read from the file, not yet all taken.
  std::size_t taken_ = 0;
  std::uint64_t unpacked_ = 0;  // Bytes unpacked so far.
  bool finished_ = false;
  // The parts kept, by offset: their length and the bytes that have passed.
  std::map<std::uint64_t, std::pair<std::uint64_t, std::vector<std::uint8_t>>> kept_;
};

}  // namespace korvasto
