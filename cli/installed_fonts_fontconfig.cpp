// The installed fonts as fontconfig lists them: what every Linux desktop
// offers its user, each face of a collection on its own.
#include <fontconfig/fontconfig.h>

#ifdef KORVASTO_FONTCONFIG_SONAME
#include <dlfcn.h>
#endif

#include <algorithm>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

#include "cli/installed_fonts.h"
#include "core/file_error.h"

namespace korvasto::cli {
namespace {

// The fontconfig functions used, each once.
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

#ifdef KORVASTO_FONTCONFIG_SONAME
// fontconfig is opened only for --installed and --family: loaded at every
// start (with FreeType, expat and libpng, which it needs), it cost a run on
// BabelStoneHan.ttf 16% (median of 60 paired whole runs). Opened once, and
// kept until the program exits.
const fontconfig_functions& fontconfig() {
  struct opened {
    fontconfig_functions functions{};
    std::string failure;  // Why it cannot be used; empty when it can.
  };
  static const opened library = [] {
    opened out;
    void* handle = dlopen(KORVASTO_FONTCONFIG_SONAME, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
      const char* reason = dlerror();
      out.failure = reason ? reason : "dlopen failed";
      return out;
    }
#define KORVASTO_FONTCONFIG_LOOK_UP(name)                                         \
  out.functions.name = reinterpret_cast<decltype(&::name)>(dlsym(handle, #name)); \
  if (!out.functions.name && out.failure.empty()) out.failure = "it lacks " #name;
    KORVASTO_FONTCONFIG_FUNCTIONS(KORVASTO_FONTCONFIG_LOOK_UP)
#undef KORVASTO_FONTCONFIG_LOOK_UP
    return out;
  }();
  if (!library.failure.empty()) {
    throw std::runtime_error(
        "cannot list the installed fonts: fontconfig (" KORVASTO_FONTCONFIG_SONAME
        ") cannot be loaded: " +
        library.failure);
  }
  return library.functions;
}
#else
const fontconfig_functions& fontconfig() {
#define KORVASTO_FONTCONFIG_ADDRESS(name) &::name,
  static const fontconfig_functions linked{
      KORVASTO_FONTCONFIG_FUNCTIONS(KORVASTO_FONTCONFIG_ADDRESS)};
#undef KORVASTO_FONTCONFIG_ADDRESS
  return linked;
}
#endif

struct config_closer {
  void operator()(FcConfig* config) const { fontconfig().FcConfigDestroy(config); }
};
struct pattern_closer {
  void operator()(FcPattern* pattern) const { fontconfig().FcPatternDestroy(pattern); }
};
struct object_set_closer {
  void operator()(FcObjectSet* set) const { fontconfig().FcObjectSetDestroy(set); }
};
struct font_set_closer {
  void operator()(FcFontSet* set) const { fontconfig().FcFontSetDestroy(set); }
};

// The formats fontconfig reports (in the names FreeType, which it reads the
// fonts with, gives them) for sfnt fonts, WOFF and WOFF2 included:
// TrueType outlines, or CFF ones in an OpenType font. Bitmap and Type 1
// fonts have no 'cmap' to count.
bool is_sfnt_format(const FcPattern* font) {
  const auto& fc = fontconfig();
  FcChar8* format = nullptr;
  if (fc.FcPatternGetString(font, FC_FONTFORMAT, 0, &format) != FcResultMatch) return false;
  const std::string_view text(reinterpret_cast<const char*>(format));
  return text == "TrueType" || text == "CFF";
}

std::vector<installed_face> list_faces() {
  const auto& fc = fontconfig();
  // FcInitLoadConfigAndFonts reads FONTCONFIG_FILE when it is set.
  const std::unique_ptr<FcConfig, config_closer> config(fc.FcInitLoadConfigAndFonts());
  if (!config) throw std::runtime_error("fontconfig could not load its configuration");
  const std::unique_ptr<FcPattern, pattern_closer> all(fc.FcPatternCreate());
  const std::unique_ptr<FcObjectSet, object_set_closer> objects(
      fc.FcObjectSetBuild(FC_FILE, FC_INDEX, FC_FAMILY, FC_STYLE, FC_FONTFORMAT, nullptr));
  if (!all || !objects) throw std::runtime_error("fontconfig: out of memory");
  const std::unique_ptr<FcFontSet, font_set_closer> fonts(
      fc.FcFontList(config.get(), all.get(), objects.get()));
  if (!fonts) throw std::runtime_error("fontconfig could not list the installed fonts");

  std::vector<installed_face> faces;
  // The named instances of a variable font share its face and its 'cmap'
  // (the index's high 16 bits number the instance): one entry for them all,
  // found by any of their family names ("Noto Sans" or "Noto Sans Bold").
  std::map<std::pair<std::string, long>, std::size_t> position;
  for (int i = 0; i < fonts->nfont; ++i) {
    const FcPattern* font = fonts->fonts[i];
    FcChar8* text = nullptr;
    if (fc.FcPatternGetString(font, FC_FILE, 0, &text) != FcResultMatch || !is_sfnt_format(font)) {
      continue;
    }
    std::string path(reinterpret_cast<const char*>(text));
    int index = 0;
    fc.FcPatternGetInteger(font, FC_INDEX, 0, &index);
    const long face = index & 0xFFFF;
    const auto [at, fresh] = position.try_emplace({path, face}, faces.size());
    if (fresh) faces.push_back({path_from_text(path), face, {}, {}});
    auto& families = faces[at->second].families;
    for (int n = 0; fc.FcPatternGetString(font, FC_FAMILY, n, &text) == FcResultMatch; ++n) {
      families.emplace_back(reinterpret_cast<const char*>(text));
    }
    auto& styles = faces[at->second].styles;
    for (int n = 0; fc.FcPatternGetString(font, FC_STYLE, n, &text) == FcResultMatch; ++n) {
      styles.emplace_back(reinterpret_cast<const char*>(text));
    }
  }
  std::sort(faces.begin(), faces.end(), [](const installed_face& a, const installed_face& b) {
    return std::pair(a.path, a.face) < std::pair(b.path, b.face);
  });
  return faces;
}

}  // namespace

std::vector<installed_face> installed_faces() { return list_faces(); }

std::vector<font_source> installed_fonts() {
  std::vector<font_source> fonts;
  for (auto& face : list_faces()) fonts.push_back({std::move(face.path), face.face, std::nullopt});
  if (fonts.empty()) {
    throw std::runtime_error("fontconfig lists no installed TrueType or OpenType font");
  }
  return fonts;
}

}  // namespace korvasto::cli
