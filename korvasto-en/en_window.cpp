#include "korvasto-en/en_window.h"

#include <QFont>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

#include "gui-common/grid_rows.h"
#include "gui-common/qt_text.h"

namespace korvasto {
namespace {

open_texts en_texts() {
  return {
      QStringLiteral("Select font file"),
      {QStringLiteral("TrueType/OpenType font (*.ttf *.otf)"),
       QStringLiteral("TrueType font (*.ttf)"), QStringLiteral("OpenType font (*.otf)"),
       QStringLiteral("All files (*.*)")},
      QStringLiteral("File name: null"),
      QStringLiteral("File name: "),
      QStringLiteral("Error"),
      QStringLiteral("This is not a font file."),
      QStringLiteral("This font could not be counted: "),
      QStringLiteral("The character lists could not be read (looked for in %1): "),
      {
          QStringLiteral("Missing characters…"),
          QStringLiteral("Double-click or right-click for the missing characters"),
          QStringLiteral("%1 — %2 — missing (%3)"),
          QStringLiteral("%1 of %2 missing"),
          QStringLiteral("Nothing missing"),
          QStringLiteral("Copy"),
          QStringLiteral("Save…"),
          QStringLiteral("Close"),
          QStringLiteral("Save missing characters"),
          {QStringLiteral("Text files (*.txt)"), QStringLiteral("All files (*.*)")},
          QStringLiteral("Could not save "),
      },
  };
}

}  // namespace

en_window::en_window() : count_window(en_texts(), QSize(500, 750)) {
  // Only the two headings have a font of their own.
  QFont my_font(QStringLiteral("Segoe UI"), 12);
  my_font.setUnderline(true);

  QGridLayout& layout = grid();
  const auto heading = [&](const QString& text, int row) {
    QLabel* label = text_label(text, this);
    label->setFont(my_font);
    place(layout, label, row, 0, stick::centre);
  };

  place(layout, text_label(QStringLiteral("Choose font file: "), this), 0, 0, stick::centre);
  auto* open = new QPushButton(QStringLiteral("Open"), this);
  connect(open, &QPushButton::clicked, this, [this] { open_file(); });
  place(layout, open, 0, 1, stick::centre);
  place(layout, font_name(), 1, 0, stick::west, 12);

  heading(QStringLiteral("Chinese Encodings"), 2);
  int row = 3;
  for (const auto& set : set_rows) {
    add_count_row(layout, row++, 0, from_utf8(set.name) + u':', 12, cjk_var(set.key), set.size);
  }
  // The blocks follow the last set directly, under their own heading.
  heading(QStringLiteral("Unicode Sector"), row++);
  for (const auto& block : block_rows) {
    add_count_row(layout, row++, 0, from_utf8(block.name) + u':', 12, unicode_var(block.key),
                  block.size);
  }
  fit_rows();
}

}  // namespace korvasto
