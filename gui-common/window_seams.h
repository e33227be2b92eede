// What a window asks of the user, behind function objects so that tests can
// answer in place of the modal dialog and boxes.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class QMenu;
class QPoint;
class QWidget;

namespace korvasto {

struct file_request {
  QString title;
  QString directory;
  QStringList filters;  // Qt filter strings ("Name (*.a *.b)"); the first is selected at first
};

// Returns the chosen path, or the empty string when the dialog is cancelled.
using file_dialog = std::function<QString(const file_request&)>;

// Shows a modal box and returns when it has been dismissed.
using text_box = std::function<void(const QString& title, const QString& message)>;

struct window_seams {
  file_dialog choose_file;
  text_box inform;  // the core's "Progress" box
  text_box warn;
};

// The real dialog and boxes, attached to `owner`.
window_seams modal_seams(QWidget* owner);

// Shows a pop-up menu at `global` (screen coordinates) and returns once it has
// closed, after running the action chosen, if any.
using menu_popup = std::function<void(QMenu& menu, const QPoint& global)>;

// The real pop-up.
menu_popup modal_menu();

// Takes a text, e.g. onto the clipboard.
using text_sink = std::function<void(const QString& text)>;

// What a missing-characters window asks of the user and the desktop.
struct missing_seams {
  file_dialog choose_save_file;  // the request's directory is the suggested file's path
  text_sink copy_text;
  text_box warn;
};

// The real save dialog, clipboard and warning box, attached to `owner`.
missing_seams modal_missing_seams(QWidget* owner);

}  // namespace korvasto
