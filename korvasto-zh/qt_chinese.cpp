#include "korvasto-zh/qt_chinese.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QString>
#include <QTranslator>

namespace korvasto {

bool load_qt_chinese(QTranslator& translator) {
  // The window is Chinese whatever the system's language.
  const QString name = QStringLiteral("qtbase_zh_CN");
  return translator.load(
             name, QCoreApplication::applicationDirPath() + QStringLiteral("/translations")) ||
         translator.load(name, QLibraryInfo::path(QLibraryInfo::TranslationsPath));
}

}  // namespace korvasto
