// The installed fonts as fontconfig lists them: what every Linux desktop
// offers its user, each face of a collection on its own.
#include <algorithm>
#include <map>
#include <memory>
#include <stdexcept>
#include <string_view>
#include <utility>

#include "cli/fontconfig_functions.h"
#include "cli/installed_fonts.h"
#include "core/file_error.h"

namespace korvasto::cli {
namespace {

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

// The formats FreeType reports for sfnt fonts (WOFF and WOFF2 included):
// TrueType outlines, or CFF ones in an OpenType font. Bitmap and Type 1
// fonts have no 'cmap' to count.
bool is_sfnt_format(const fontconfig_functions& fc, const FcPattern* font) {
  FcChar8* format = nullptr;
  if (fc.FcPatternGetString(font, FC_FONTFORMAT, 0, &format) != FcResultMatch) return false;
  const std::string_view text(reinterpret_cast<const char*>(format));
  return text == "TrueType" || text == "CFF";
}

std::vector<installed_face> list_faces() {
  const fontconfig_functions& fc = fontconfig();
  // FcInitLoadConfigAndFonts reads FONTCONFIG_FILE when it is set.
  const std::unique_ptr<FcConfig, config_closer> config(fc.FcInitLoadConfigAndFonts());
  if (!config) throw std::runtime_error("fontconfig could not load its configuration");
  const std::unique_ptr<FcPattern, pattern_closer> all(fc.FcPatternCreate());
  const std::unique_ptr<FcObjectSet, object_set_closer> objects(
      fc.FcObjectSetBuild(FC_FILE, FC_INDEX, FC_FAMILY, FC_FONTFORMAT, nullptr));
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
    if (fc.FcPatternGetString(font, FC_FILE, 0, &text) != FcResultMatch ||
        !is_sfnt_format(fc, font)) {
      continue;
    }
    std::string path(reinterpret_cast<const char*>(text));
    int index = 0;
    fc.FcPatternGetInteger(font, FC_INDEX, 0, &index);
    const long face = index & 0xFFFF;
    const auto [at, fresh] = position.try_emplace({path, face}, faces.size());
    if (fresh) faces.push_back({path_from_text(path), face, {}});
    auto& families = faces[at->second].families;
    for (int n = 0; fc.FcPatternGetString(font, FC_FAMILY, n, &text) == FcResultMatch; ++n) {
      families.emplace_back(reinterpret_cast<const char*>(text));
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
