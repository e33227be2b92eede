#include <QApplication>

#include "korvasto-zh/zh_window.h"

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  korvasto::zh_window window;
  window.show();
  return QApplication::exec();
}
