#include "gui-common/path_rules.h"

namespace korvasto {

QString path_leaf(const QString& path) {
  const qsizetype separator = std::max(path.lastIndexOf(u'\\'), path.lastIndexOf(u'/'));
  if (separator >= 0) return path.mid(separator + 1);
  const bool has_drive =
      path.size() >= 2 && path[1] == u':' && path[0].isLetter() && path[0].unicode() < 0x80;
  return has_drive ? path.mid(2) : path;
}

bool is_font_path(const QString& path) {
  const QString lower = path.toLower();
  return lower.endsWith(u".ttf") || lower.endsWith(u".otf");
}

std::filesystem::path to_path(const QString& path) {
  return std::filesystem::path(path.toStdU16String());
}

}  // namespace korvasto
