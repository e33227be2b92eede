#include "core/sfnt/woff2_stream.h"

#include <algorithm>
#include <array>
#include <new>

namespace korvasto {
namespace {

// The file is read, and the stream unpacked, in pieces of this size.
constexpr std::uint64_t piece = 64 << 10;

}  // namespace

woff2_stream::woff2_stream(const file_bytes& file, std::uint64_t offset, std::uint64_t packed,
                           const std::vector<std::pair<std::uint64_t, std::uint64_t>>& kept)
    : file_(file), start_(offset), end_(offset + packed) {
  for (const auto& [at, length] : kept) {
    auto& part = kept_[at];
    part.first = std::max(part.first, length);
  }
  restart();
}

void woff2_stream::restart() {
  decoder_.reset(BrotliDecoderCreateInstance(nullptr, nullptr, nullptr));
  if (!decoder_) throw std::bad_alloc();
  next_ = start_;
  packed_.clear();
  taken_ = 0;
  unpacked_ = 0;
  finished_ = false;
  // The parts kept whole stay: a collection's members read their own small
  // tables on both sides of a large one, and unpacking again for each member
  // is what keeping them saves.
  for (auto& [at, part] : kept_) {
    if (part.second.size() < part.first) part.second.clear();
  }
}

void woff2_stream::keep(std::uint64_t at, const std::uint8_t* data, std::size_t count) {
  const auto stop = at + count;
  // The parts that begin before `stop`, from the last that may reach `at`.
  for (auto it = kept_.upper_bound(stop); it != kept_.begin();) {
    --it;
    auto& [length, bytes] = it->second;
    const auto first = std::max(at, it->first), last = std::min(stop, it->first + length);
    // Each part fills in order, so only what follows its bytes is new.
    if (first < last && it->first + bytes.size() == first) {
      bytes.insert(bytes.end(), data + (first - at), data + (last - at));
    }
  }
}

bool woff2_stream::unpack_to(std::uint64_t end, std::string& failure) {
  std::array<std::uint8_t, piece> out;
  while (unpacked_ < end) {
    if (finished_) {
      failure = "its WOFF2 stream ends before the tables it lists";
      return false;
    }
    if (taken_ == packed_.size() && next_ < end_) {
      const auto count = static_cast<std::size_t>(std::min(piece, end_ - next_));
      packed_ = file_.read(next_, count);
      next_ += count;
      taken_ = 0;
    }
    std::size_t available_in = packed_.size() - taken_;
    const std::uint8_t* next_in = packed_.data() + taken_;
    std::size_t available_out = static_cast<std::size_t>(std::min(piece, end - unpacked_));
    const auto asked = available_out;
    std::uint8_t* next_out = out.data();
    const auto result = BrotliDecoderDecompressStream(decoder_.get(), &available_in, &next_in,
                                                      &available_out, &next_out, nullptr);
    taken_ = packed_.size() - available_in;
    const auto made = asked - available_out;
    keep(unpacked_, out.data(), made);
    unpacked_ += made;
    if (result == BROTLI_DECODER_RESULT_ERROR) {
      failure = "its WOFF2 stream cannot be unpacked (" +
                std::string(BrotliDecoderErrorString(BrotliDecoderGetErrorCode(decoder_.get()))) +
                ")";
      return false;
    }
    if (result == BROTLI_DECODER_RESULT_SUCCESS) finished_ = true;
    if (result == BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT && taken_ == packed_.size() &&
        next_ >= end_) {
      failure = "its WOFF2 stream is cut short";
      return false;
    }
  }
  return true;
}

std::optional<std::vector<std::uint8_t>> woff2_stream::bytes(std::uint64_t offset,
                                                             std::uint64_t length,
                                                             std::string& failure) {
  const auto end = offset + length;
  auto part = kept_.find(offset);
  if (part == kept_.end() || part->second.first < length) {
    part = kept_.insert_or_assign(offset, std::pair{length, std::vector<std::uint8_t>{}}).first;
  }
  const auto& kept = part->second.second;
  if (kept.size() >= length) {
    return std::vector<std::uint8_t>(kept.begin(),
                                     kept.begin() + static_cast<std::ptrdiff_t>(length));
  }
  // A part that passed without being kept is unpacked again, from the start.
  if (offset < unpacked_ && offset + part->second.second.size() < std::min(unpacked_, end)) {
    restart();
  }
  if (!unpack_to(end, failure)) return std::nullopt;
  const auto& bytes = part->second.second;
  return std::vector<std::uint8_t>(bytes.begin(),
                                   bytes.begin() + static_cast<std::ptrdiff_t>(length));
}

}  // namespace korvasto
