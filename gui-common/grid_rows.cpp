#include "gui-common/grid_rows.h"

#include <QGridLayout>
#include <QLabel>

namespace korvasto {

Qt::Alignment cell_alignment(stick side) {
  switch (side) {
    case stick::west:
      return Qt::AlignLeft | Qt::AlignVCenter;
    case stick::east:
      return Qt::AlignRight | Qt::AlignVCenter;
    case stick::centre:
      break;
  }
  // Without an alignment a grid stretches the widget over its cell.
  return Qt::AlignCenter;
}

void place(QGridLayout& grid, QWidget* widget, int row, int column, stick side, int padding) {
  // Margins inside the widget pad it as space around it would, and stay with
  // the widget for whoever inspects the layout.
  widget->setContentsMargins(padding, 0, padding, 0);
  grid.addWidget(widget, row, column, cell_alignment(side));
}

QLabel* text_label(const QString& text, QWidget* parent, Qt::Alignment justify) {
  auto* label = new QLabel(text, parent);
  label->setAlignment(justify | Qt::AlignVCenter);
  return label;
}

void add_count_row(QGridLayout& grid, int row, int column, const QString& name, int padding,
                   QLabel* count, std::size_t size) {
  QWidget* const owner = grid.parentWidget();
  place(grid, text_label(name, owner), row, column, stick::west, padding);
  place(grid, count, row, column + 1, stick::centre);
  place(grid, text_label(u'/' + QString::number(size), owner), row, column + 2, stick::west);
}

}  // namespace korvasto
