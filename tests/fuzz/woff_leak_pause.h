// What the font fuzz targets share about one fault of FreeType's, so that
// leak checking stays on for every input but the ones it concerns.
#pragma once

#include <cstddef>
#include <cstdint>

#if defined(__SANITIZE_ADDRESS__)
#define KORVASTO_LSAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KORVASTO_LSAN 1
#endif
#endif
#ifdef KORVASTO_LSAN
#include <sanitizer/lsan_interface.h>
#endif

namespace korvasto::fuzz {

// FreeType 2.12 loses the 80-byte record of the stream it decodes a WOFF
// file into when the decoded font then fails to open from a caller's stream
// (FT_OPEN_STREAM): it closes that stream as if it were the caller's. That
// leak is FreeType's; leak checking stays on for every other input.
struct woff_leak_pause {
  explicit woff_leak_pause(bool woff) : paused(woff) {
#ifdef KORVASTO_LSAN
    if (paused) __lsan_disable();
#endif
  }
  ~woff_leak_pause() {
#ifdef KORVASTO_LSAN
    if (paused) __lsan_enable();
#endif
  }
  woff_leak_pause(const woff_leak_pause&) = delete;
  woff_leak_pause& operator=(const woff_leak_pause&) = delete;
  bool paused;
};

inline bool is_woff(const std::uint8_t* data, std::size_t size) {
  return size >= 4 && data[0] == 'w' && data[1] == 'O' && data[2] == 'F' && data[3] == 'F';
}

}  // namespace korvasto::fuzz
