// The fontconfig functions that list the installed fonts, by one of two
// implementations that the build picks: linked in (fontconfig_linked.cpp), or
// opened by fontconfig's soname when first needed (fontconfig_dlopen.cpp), so
// that only --installed and --family load fontconfig and its XML parser.
#pragma once

#include <fontconfig/fontconfig.h>

namespace korvasto::cli {

// Every function used, each once.
// clang-format off
#define KORVASTO_FONTCONFIG_FUNCTIONS(F) \
  F(FcInitLoadConfigAndFonts)            \
  F(FcConfigDestroy)                     \
  F(FcPatternCreate)                     \
  F(FcPatternDestroy)                    \
  F(FcObjectSetBuild)                    \
  F(FcObjectSetDestroy)                  \
  F(FcFontList)                          \
  F(FcFontSetDestroy)                    \
  F(FcPatternGetString)                  \
  F(FcPatternGetInteger)
// clang-format on

struct fontconfig_functions {
#define KORVASTO_FONTCONFIG_MEMBER(name) decltype(&::name) name;
  KORVASTO_FONTCONFIG_FUNCTIONS(KORVASTO_FONTCONFIG_MEMBER)
#undef KORVASTO_FONTCONFIG_MEMBER
};

// The functions. Throws std::runtime_error when fontconfig cannot be loaded.
const fontconfig_functions& fontconfig();

}  // namespace korvasto::cli
