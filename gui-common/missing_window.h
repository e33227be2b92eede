// The characters of one set or block that a counted font lacks, in a grid
// that scrolls, with Copy, Save… and Close.
#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>
#include <string>
#include <string_view>
#include <vector>

#include "core/char_code.h"
#include "gui-common/window_seams.h"

class QListView;

namespace korvasto {

class missing_model;

// The texts of the missing-characters window and of the way to it, in one
// window's language.
struct missing_texts {
  QString menu_entry;       // the row's context-menu entry
  QString count_tooltip;    // on a count label once there is something to show
  QString title;            // %1 the row's name, %2 the face's, %3 the number missing
  QString summary;          // %1 the number missing, %2 the number that can count
  QString nothing_missing;  // in place of an empty grid
  QString copy;
  QString save;
  QString close;
  QString save_title;
  QStringList save_filters;
  QString not_saved;  // followed by the file and the reason
};

class missing_window : public QWidget {
 public:
  // A window of its own over `owner`, which deletes it when closed, for the
  // row `row_name` (key `key`) of the face named `face`.
  // `error_title` titles the box for a file that could not be saved.
  missing_window(const QString& row_name, std::string_view key, const QString& face,
                 std::vector<char_code> missing, std::size_t countable, const missing_texts& texts,
                 const QString& error_title, QWidget* owner);

  // Tests answer the save dialog and take the clipboard's text through these.
  missing_seams& seams() { return seams_; }

 private:
  std::vector<char_code> selected() const;
  void copy();
  void save();

  missing_model* missing_;  // holds the codes; a child of the window
  QString file_name_;       // the file Save… offers
  QString save_title_;
  QStringList save_filters_;
  QString error_title_;
  QString not_saved_;
  missing_seams seams_;
  QListView* grid_ = nullptr;  // none when nothing is missing
};

}  // namespace korvasto
