#include "gui-common/window_seams.h"

#include <QDir>
#include <QFileDialog>
#include <QMessageBox>

namespace korvasto {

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
      [parent](const QString& title, const QString& message) {
        QMessageBox::warning(parent, title, message);
      },
  };
}

}  // namespace korvasto
