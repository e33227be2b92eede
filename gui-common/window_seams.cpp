#include "gui-common/window_seams.h"

#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMenu>
#include <QMessageBox>

namespace korvasto {
namespace {

text_box warning_box(QWidget* parent) {
  return [parent](const QString& title, const QString& message) {
    QMessageBox::warning(parent, title, message);
  };
}

}  // namespace

window_seams modal_seams(QWidget* owner) {
  QWidget* const parent = owner;
  return {
      [parent](const file_request& request) {
        // Given a folder that does not exist, the dialog would offer its name
        // as the file to open.
        const QString directory =
            QDir(request.directory).exists() ? request.directory : QDir::homePath();
        return QFileDialog::getOpenFileName(parent, request.title, directory,
                                            request.filters.join(QStringLiteral(";;")));
      },
      [parent](const QString& title, const QString& message) {
        QMessageBox::information(parent, title, message);
      },
      warning_box(parent),
  };
}

menu_popup modal_menu() {
  return [](QMenu& menu, const QPoint& global) { menu.exec(global); };
}

missing_seams modal_missing_seams(QWidget* owner) {
  QWidget* const parent = owner;
  return {
      [parent](const file_request& request) {
        return QFileDialog::getSaveFileName(parent, request.title, request.directory,
                                            request.filters.join(QStringLiteral(";;")));
      },
      [](const QString& text) { QGuiApplication::clipboard()->setText(text); },
      warning_box(parent),
  };
}

}  // namespace korvasto
