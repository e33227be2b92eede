#include "cli/fontconfig_functions.h"

namespace korvasto::cli {

const fontconfig_functions& fontconfig() {
#define KORVASTO_FONTCONFIG_ADDRESS(name) &::name,
  static const fontconfig_functions linked{
      KORVASTO_FONTCONFIG_FUNCTIONS(KORVASTO_FONTCONFIG_ADDRESS)};
#undef KORVASTO_FONTCONFIG_ADDRESS
  return linked;
}

}  // namespace korvasto::cli
