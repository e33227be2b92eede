// The part of a coverage window that does not depend on its language: the
// file-name and count labels, and the Open handler that fills them.
#pragma once

#include <QSize>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <array>
#include <filesystem>
#include <string_view>

#include "core/global_var.h"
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
};

class count_window : public QWidget {
 public:
  // Asks for a font file, counts it and shows its counts. A refused name or a
  // failed count is reported in a warning box and leaves the counts as they
  // were; the window stays usable either way.
  void open_file();

  // Tests answer the dialog and boxes through these.
  window_seams& seams() { return seams_; }

  // The folder of the character lists; empty (the working directory) unless
  // a test points it at lists of its own.
  void set_list_dir(std::filesystem::path dir) { list_dir_ = std::move(dir); }

 protected:
  count_window(open_texts texts, QSize size);

  QGridLayout& grid() { return *grid_; }
  QLabel* font_name() const { return font_name_; }
  QLabel* cjk_var(std::string_view set_key) const;
  QLabel* unicode_var(std::string_view block_key) const;

 private:
  open_texts texts_;
  window_seams seams_;
  std::filesystem::path list_dir_;
  QGridLayout* grid_;
  QLabel* font_name_;
  std::array<QLabel*, set_total> cjk_var_{};        // catalogue order
  std::array<QLabel*, block_total> unicode_var_{};  // catalogue order
};

}  // namespace korvasto
