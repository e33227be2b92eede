// What each window is expected to show and say, so that one set of tests runs
// against both.
#pragma once

#include <QFont>
#include <QPoint>
#include <QSize>
#include <QString>
#include <QStringList>
#include <Qt>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "gui-common/count_window.h"

namespace korvasto::testing {

struct font_spec {
  QString family;
  int points;
  bool bold;
  bool underline;
};

struct cell {
  int row;
  int column;
  QString text;
  Qt::Alignment alignment;  // of the widget in its cell
  int padding;              // left and right
  font_spec font;
};

struct window_profile {
  std::function<std::unique_ptr<count_window>()> make;
  QString title;
  QSize size;
  QString dialog_title;
  QStringList filters;
  QString no_font;
  QString name_prefix;
  QString error_title;
  QString not_a_font;
  QString not_counted;
  QString lists_not_read;                     // %1: the folder
  QPoint name_cell;                           // (column, row) of the file-name label
  std::vector<cell> cells;                    // every widget of the grid
  std::map<std::string, QPoint> count_cells;  // set or block key -> (column, row) of its count
  std::vector<QString> accepted_names;
  std::vector<QString> refused_names;        // the empty name of a cancelled dialog among them
  std::map<std::string, QString> row_names;  // set or block key -> its name, without the colon

  // The missing-characters window and the way to it.
  QString menu_entry;
  QString missing_title;    // %1 the row's name, %2 the face's, %3 the number missing
  QString missing_summary;  // %1 the number missing, %2 the number that can count
  QString nothing_missing;
  QString copy;
  QString save;
  QString close;

  // The three cells of a set or block row from `column` on.
  void count_row(const std::string& key, int row, int column, const QString& name, int padding,
                 const QString& size, const font_spec& font);
};

// Built once a QApplication exists, since the English window's default font
// is the application's.
window_profile zh_profile();
window_profile en_profile();

}  // namespace korvasto::testing
