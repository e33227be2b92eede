// Placing labels on a window's grid the way both windows describe their cells:
// a side of the cell the widget is pushed to, and horizontal padding.
#pragma once

#include <QString>
#include <Qt>
#include <cstddef>

class QGridLayout;
class QLabel;
class QWidget;

namespace korvasto {

enum class stick { centre, west, east };

// The grid alignment that pushes a widget at its natural size to `side`.
Qt::Alignment cell_alignment(stick side);

// Puts `widget` into the cell, with `padding` pixels on its left and right.
void place(QGridLayout& grid, QWidget* widget, int row, int column, stick side, int padding = 0);

// A label of `parent` whose text is aligned to the left or right edge of the
// label.
QLabel* text_label(const QString& text, QWidget* parent, Qt::Alignment justify = Qt::AlignLeft);

// One row of counts from `column` on, in the grid's widget: the name, the count label (centred in
// its cell) and "/" with the size of the set or block.
void add_count_row(QGridLayout& grid, int row, int column, const QString& name, int padding,
                   QLabel* count, std::size_t size);

}  // namespace korvasto
