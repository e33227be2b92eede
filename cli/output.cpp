#include "cli/output.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <string>
#include <system_error>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace korvasto::cli {
namespace {

[[noreturn]] void fail_out(int error) {
  throw output_failure("standard output: " +
                       (error != 0 ? std::generic_category().message(error) : "cannot be written"));
}

#ifdef _WIN32

// A console takes text as UTF-16; bytes written to it would be read in its
// code page.
struct console_stream {
  HANDLE handle = nullptr;
  bool console = false;
  bool clears_lines = false;

  void prepare(DWORD which) {
    handle = GetStdHandle(which);
    DWORD mode = 0;
    console = handle != INVALID_HANDLE_VALUE && handle != nullptr &&
              GetFileType(handle) == FILE_TYPE_CHAR && GetConsoleMode(handle, &mode);
    clears_lines = console && ((mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING) ||
                               SetConsoleMode(handle, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING));
  }

  bool write(std::string_view text) const {
    if (text.empty()) return true;
    const int size = static_cast<int>(text.size());
    std::wstring wide(MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), size, wide.data(), static_cast<int>(wide.size()));
    for (std::size_t at = 0; at < wide.size();) {
      DWORD written = 0;
      const auto chunk = static_cast<DWORD>(std::min<std::size_t>(wide.size() - at, 8192));
      if (!WriteConsoleW(handle, wide.data() + at, chunk, &written, nullptr) || written == 0) {
        return false;
      }
      at += written;
    }
    return true;
  }
};

console_stream console_out;
console_stream console_err;

#endif

// Whether a progress line stands on the terminal, to be cleared before any
// result is written: results and progress share the screen.
bool progress_on_screen = false;

void clear_progress() {
  if (!progress_on_screen) return;
  write_err("\r\x1b[K");
  progress_on_screen = false;
}

bool error_is_terminal() {
#ifdef _WIN32
  return console_err.clears_lines;
#else
  return isatty(fileno(stderr)) != 0;
#endif
}

}  // namespace

void prepare_output() {
#ifdef _WIN32
  // Bytes as they are, LF not turned into CRLF, as on every other platform.
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
  console_out.prepare(STD_OUTPUT_HANDLE);
  console_err.prepare(STD_ERROR_HANDLE);
#endif
}

void write_out(std::string_view text) {
  clear_progress();
#ifdef _WIN32
  if (console_out.console) {
    if (!console_out.write(text)) fail_out(0);
    return;
  }
#endif
  errno = 0;
  if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::ferror(stdout)) {
    fail_out(errno);
  }
}

void flush_out() {
  errno = 0;
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) fail_out(errno);
}

void write_err(std::string_view text) {
#ifdef _WIN32
  if (console_err.console) {
    console_err.write(text);
    return;
  }
#endif
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fflush(stderr);
}

progress_line::progress_line(bool wanted) : shown_(wanted && error_is_terminal()) {}

void progress_line::show(std::size_t number, std::size_t total, const std::string& file) {
  if (!shown_) return;
  write_err("\r\x1b[K[" + std::to_string(number) + "/" + std::to_string(total) + "] " + file);
  progress_on_screen = true;
}

void progress_line::clear() { clear_progress(); }

}  // namespace korvasto::cli
