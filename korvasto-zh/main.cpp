#include <QApplication>
#include <QTranslator>

#include "korvasto-zh/qt_chinese.h"
#include "korvasto-zh/zh_window.h"

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  QTranslator qt_chinese;
  if (korvasto::load_qt_chinese(qt_chinese)) QApplication::installTranslator(&qt_chinese);
  korvasto::zh_window window;
  window.show();
  return QApplication::exec();
}
