// Draws a window after it has counted a font, into a PNG file: the
// screenshots of the software-centre metadata (packaging/screenshots) are made
// with it.
//   QT_QPA_PLATFORM=offscreen korvasto_screenshot zh|en FONT LISTS_DIR OUT.png
#include <QApplication>
#include <QPixmap>
#include <cstdio>
#include <memory>

#include "core/file_error.h"
#include "korvasto-en/en_window.h"
#include "korvasto-zh/zh_window.h"

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  const QStringList args = QApplication::arguments();
  if (args.size() != 5 || (args[1] != "zh" && args[1] != "en")) {
    std::fprintf(stderr, "usage: %s zh|en FONT LISTS_DIR OUT.png\n", argv[0]);
    return 2;
  }
  std::unique_ptr<korvasto::count_window> window;
  if (args[1] == "zh") {
    window = std::make_unique<korvasto::zh_window>();
  } else {
    window = std::make_unique<korvasto::en_window>();
  }
  window->set_list_dir(korvasto::path_from_text(args[3].toStdString()));
  bool failed = false;
  window->seams() = {[&](const korvasto::file_request&) { return args[2]; },
                     [](const QString&, const QString&) {},
                     [&](const QString&, const QString& text) {
                       std::fprintf(stderr, "%s\n", qPrintable(text));
                       failed = true;
                     }};
  window->show();
  window->open_file();
  QApplication::processEvents();
  if (failed) return 1;
  return window->grab().save(args[4]) ? 0 : 1;
}
