#include <stdexcept>

#include "cli/fontconfig_functions.h"
#include "core/shared_library.h"

namespace korvasto::cli {
namespace {

struct opened {
  shared_library library{KORVASTO_FONTCONFIG};
  fontconfig_functions functions{};
  bool complete = true;

  opened() {
#define KORVASTO_FONTCONFIG_LOOK_UP(name)                      \
  functions.name = library.function<decltype(&::name)>(#name); \
  complete = complete && functions.name;
    KORVASTO_FONTCONFIG_FUNCTIONS(KORVASTO_FONTCONFIG_LOOK_UP)
#undef KORVASTO_FONTCONFIG_LOOK_UP
  }
};

}  // namespace

const fontconfig_functions& fontconfig() {
  // Opened once, and kept until the program exits.
  static const opened fontconfig;
  if (!fontconfig.complete) {
    throw std::runtime_error("cannot list the installed fonts: fontconfig (" KORVASTO_FONTCONFIG
                             ") cannot be loaded: " +
                             fontconfig.library.failure());
  }
  return fontconfig.functions;
}

}  // namespace korvasto::cli
