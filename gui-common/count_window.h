// The part of a coverage window that does not depend on its language: the
// file-name and count labels, and the Open handler that fills them.
#pragma once

#include <QPoint>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <array>
#include <filesystem>
#include <optional>
#include <string_view>

#include "core/global_var.h"
#include "gui-common/counted_font.h"
#include "gui-common/missing_window.h"
#include "gui-common/window_seams.h"

class QGridLayout;
class QLabel;

namespace korvasto {

// The interface texts of one window's Open handler.
struct open_texts {
  QString dialog_title;
  QStringList filters;
  QString no_font;      // the file-name label while no font is counted
  QString name_prefix;  // before the file's name in the file-name label
  QString error_title;
  QString not_a_font;   // a refused file name
  QString not_counted;  // followed by the reason a count failed
  // followed by the reason the lists could not be read; %1 is the folder
  // they were looked for in
  QString lists_not_read;
  missing_texts missing;
};

class count_window : public QWidget {
 public:
  // Asks for a font file, counts it and shows its counts. A refused name or a
  // failed count is reported in a warning box and leaves the counts as they
  // were; the window stays usable either way.
  void open_file();

  // Opens a missing-characters window for the row of `key` of the last
  // successful count, if there is one.
  void show_missing(std::string_view key);

  // Tests answer the dialog and boxes through these.
  window_seams& seams() { return seams_; }
  menu_popup& pop_up() { return pop_up_; }

  // The folder of the character lists; empty (the working directory) unless
  // a test points it at lists of its own.
  void set_list_dir(std::filesystem::path dir) { list_dir_ = std::move(dir); }

 protected:
  count_window(open_texts texts, QSize size);

  QGridLayout& grid() { return *grid_; }
  QLabel* font_name() const { return font_name_; }
  QLabel* cjk_var(std::string_view set_key) const;
  QLabel* unicode_var(std::string_view block_key) const;
  // Grows the window, once its grid is filled, so that every row shows.
  void fit_rows();

  // A row's labels lead to its missing characters; a dropped file is counted
  // as if chosen in the dialog.
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  // What open_file does once it has a path.
  void count_file(const QString& path);
  // The (column, row) of a widget of the grid, or nothing.
  std::optional<QPoint> cell_of(const QWidget* widget) const;
  // The key of the set or block row that `widget` is a label of, or nothing.
  std::optional<std::string_view> row_of(const QWidget* widget) const;
  QLabel* count_label(std::string_view key) const;
  // The folder of the character lists, whole, as the user's system writes it.
  QString list_folder_text() const;
  void offer_missing(bool offered);

  open_texts texts_;
  window_seams seams_;
  menu_popup pop_up_;
  std::optional<counted_font> counted_;  // the last successful count, if the last count succeeded
  QString counted_face_;                 // its face's name, else its file's
  std::filesystem::path list_dir_;
  QGridLayout* grid_;
  QLabel* font_name_;
  std::array<QLabel*, set_row_total> cjk_var_{};        // order of set_rows
  std::array<QLabel*, block_row_total> unicode_var_{};  // order of block_rows
};

}  // namespace korvasto
