#include <QApplication>

#include "korvasto-en/en_window.h"

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  korvasto::en_window window;
  window.show();
  return QApplication::exec();
}
