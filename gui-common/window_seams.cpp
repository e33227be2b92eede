#include "window_seams.h"

#include <QFileDialog>
#include <QMessageBox>

namespace korvasto {

window_seams modal_seams(QWidget* owner) {
  QWidget* const parent = owner;
  return {
      [parent](const file_request& request) {
        return QFileDialog::getOpenFileName(parent, request.title, request.directory,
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
