#include "gui-common/saved_file_name.h"

#include <string_view>

namespace korvasto {
namespace {

constexpr qsizetype most_name_bytes = 255;
const QString ending = QStringLiteral("-missing.txt");

// Characters that would let a font's name reorder or hide what follows it
// in a file name, or that a file system refuses.
bool refused(char32_t code) {
  switch (QChar::category(code)) {
    case QChar::Other_Control:
    case QChar::Other_Format:
    case QChar::Other_Surrogate:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
      return true;
    default:
      return std::u32string_view(U"\\/:*?\"<>|").find(code) != std::u32string_view::npos;
  }
}

// The longest start of `text` that is at most `bytes` long in UTF-8, cut
// between characters.
QString cut_to_bytes(const QString& text, qsizetype bytes) {
  qsizetype used = 0;
  qsizetype end = 0;
  while (end < text.size()) {
    const bool pair =
        text[end].isHighSurrogate() && end + 1 < text.size() && text[end + 1].isLowSurrogate();
    const char16_t unit = text[end].unicode();
    used += pair ? 4 : unit < 0x80 ? 1 : unit < 0x800 ? 2 : 3;
    if (used > bytes) break;
    end += pair ? 2 : 1;
  }
  return text.left(end);
}

}  // namespace

QString file_name_part(const QString& text) {
  QString part;
  bool blank = false;
  // By UTF-16 unit, so that a lone surrogate is seen as one (toUcs4 would
  // make it U+FFFD, which is kept).
  for (qsizetype i = 0; i < text.size(); ++i) {
    char32_t code = text[i].unicode();
    const bool pair =
        text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate();
    if (pair) code = QChar::surrogateToUcs4(text[i], text[i + 1]);
    const bool refuse = refused(code);
    if (!refuse && QChar::category(code) == QChar::Separator_Space) {
      blank = true;
    } else {
      if (blank) part += u'-';
      blank = false;
      part += refuse ? QStringLiteral("_") : text.mid(i, pair ? 2 : 1);
    }
    if (pair) ++i;
  }
  if (blank) part += u'-';
  qsizetype start = 0;
  while (start < part.size() && (part[start] == u'.' || part[start] == u'-')) ++start;
  part = part.mid(start);
  if (part.size() > 100) part.truncate(part[99].isHighSurrogate() ? 99 : 100);
  return part.isEmpty() ? QStringLiteral("face") : part;
}

QString saved_file_name(const QString& face, const QString& key) {
  // The key keeps room for at least one character of the face.
  const QString key_part =
      cut_to_bytes(file_name_part(key), most_name_bytes - ending.size() - 1 - 4);
  const qsizetype used = ending.size() + 1 + key_part.toUtf8().size();
  return cut_to_bytes(file_name_part(face), most_name_bytes - used) + u'-' + key_part + ending;
}

}  // namespace korvasto
