#include "gui-common/missing_window.h"

#include <QAbstractListModel>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QPushButton>
#include <QSaveFile>
#include <QStandardPaths>
#include <QStyledItemDelegate>
#include <QVBoxLayout>
#include <algorithm>

#include "core/utf8.h"
#include "gui-common/qt_text.h"
#include "gui-common/saved_file_name.h"

namespace korvasto {

// The missing characters as items of a list: the view asks only for those it
// draws, so the window's cost does not grow with one widget per character.
class missing_model : public QAbstractListModel {
 public:
  // The code point as U+XXXX, drawn under the character.
  static constexpr int code_point_role = Qt::UserRole;

  missing_model(std::vector<char_code> codes, QObject* parent)
      : QAbstractListModel(parent), codes_(std::move(codes)) {}

  const std::vector<char_code>& codes() const { return codes_; }

  int rowCount(const QModelIndex& parent) const override {
    return parent.isValid() ? 0 : static_cast<int>(codes_.size());
  }

  QVariant data(const QModelIndex& index, int role) const override {
    if (!index.isValid() || index.row() >= rowCount({})) return {};
    const char32_t code = codes_[static_cast<std::size_t>(index.row())];
    switch (role) {
      case Qt::DisplayRole:
        return QString::fromUcs4(&code, 1);
      case Qt::ToolTipRole:
      case code_point_role:
        return QStringLiteral("U+%1").arg(static_cast<uint>(code), 4, 16, QChar(u'0')).toUpper();
      case Qt::TextAlignmentRole:
        return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
      default:
        return {};
    }
  }

 private:
  std::vector<char_code> codes_;
};

namespace {

constexpr int glyph_pixels = 24;
constexpr int code_pixels = 10;
// Wide enough for "U+2A6DF" under the character.
constexpr int cell_width = 58;
constexpr int cell_height = 50;

// Each character with its code point under it, so that look-alikes (㑅
// beside 仔) can be told apart at a glance.
class character_delegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override {
    QStyleOptionViewItem item = option;
    initStyleOption(&item, index);
    const QString glyph = item.text;
    item.text.clear();  // the background and the selection only
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : nullptr;
    if (style) style->drawControl(QStyle::CE_ItemViewItem, &item, painter, widget);
    painter->save();
    painter->setPen(item.palette.color(
        item.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text));
    const QRect cell = option.rect;
    const int code_height = code_pixels + 4;
    painter->setFont(item.font);
    painter->drawText(cell.adjusted(0, 2, 0, -code_height), Qt::AlignCenter, glyph);
    QFont small = item.font;
    small.setPixelSize(code_pixels);
    painter->setFont(small);
    painter->drawText(QRect(cell.left(), cell.bottom() - code_height, cell.width(), code_height),
                      Qt::AlignCenter, index.data(missing_model::code_point_role).toString());
    painter->restore();
  }

  QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override {
    return {cell_width, cell_height};
  }
};

// Characters that would let a font's name rewrite the title or the file name
// around it: control characters, and format controls such as U+202E that
// reorder or hide what follows.
bool is_control(char32_t code) {
  const auto category = QChar::category(code);
  return category == QChar::Other_Control || category == QChar::Other_Format ||
         category == QChar::Separator_Line || category == QChar::Separator_Paragraph;
}

QString shown_name(const QString& face) {
  QString shown;
  for (const char32_t code : face.toUcs4()) {
    const char32_t kept = is_control(code) ? U'\uFFFD' : code;
    shown += QString::fromUcs4(&kept, 1);
  }
  return shown;
}

QString suggested_file(const QString& file_name) {
  QString folder = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
  if (!QDir(folder).exists()) folder = QDir::homePath();
  return QDir(folder).filePath(file_name);
}

// The text of Copy and Save…: each character in UTF-8 followed by LF, as
// korvasto-cli --missing prints them.
std::string missing_lines(const std::vector<char_code>& missing) {
  std::string text;
  text.reserve(missing.size() * 5);
  for (const auto code : missing) text += utf8_encode(code) + '\n';
  return text;
}

}  // namespace

missing_window::missing_window(const QString& row_name, std::string_view key, const QString& face,
                               std::vector<char_code> missing, std::size_t countable,
                               const missing_texts& texts, const QString& error_title,
                               QWidget* owner)
    : QWidget(owner, Qt::Window),
      missing_(new missing_model(std::move(missing), this)),
      file_name_(saved_file_name(face, from_utf8(key))),
      save_title_(texts.save_title),
      save_filters_(texts.save_filters),
      error_title_(error_title),
      not_saved_(texts.not_saved),
      seams_(modal_missing_seams(this)) {
  setAttribute(Qt::WA_DeleteOnClose);
  const auto& codes = missing_->codes();
  const QString number = QString::number(codes.size());
  setWindowTitle(texts.title.arg(row_name, shown_name(face), number));
  resize(560, 480);

  auto* layout = new QVBoxLayout(this);
  if (codes.empty()) {
    auto* none = new QLabel(texts.nothing_missing, this);
    none->setAlignment(Qt::AlignCenter);
    layout->addWidget(none, 1);
  } else {
    grid_ = new QListView(this);
    // A wrapping left-to-right list of equal cells is a grid that reflows
    // with the window and lays out 40,000 items at once.
    grid_->setViewMode(QListView::ListMode);
    grid_->setFlow(QListView::LeftToRight);
    grid_->setWrapping(true);
    grid_->setResizeMode(QListView::Adjust);
    grid_->setUniformItemSizes(true);
    grid_->setGridSize(QSize(cell_width, cell_height));
    grid_->setItemDelegate(new character_delegate(grid_));
    grid_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setDragEnabled(false);
    // No family of its own: the system's fallback fonts draw what they can.
    QFont glyphs = grid_->font();
    glyphs.setPixelSize(glyph_pixels);
    grid_->setFont(glyphs);
    grid_->setModel(missing_);
    layout->addWidget(grid_, 1);
  }
  layout->addWidget(new QLabel(texts.summary.arg(number, QString::number(countable)), this));

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  const auto button = [&](const QString& text, auto action) {
    auto* push = new QPushButton(text, this);
    connect(push, &QPushButton::clicked, this, action);
    buttons->addWidget(push);
    return push;
  };
  button(texts.copy, [this] { copy(); })->setEnabled(!codes.empty());
  button(texts.save, [this] { save(); })->setEnabled(!codes.empty());
  button(texts.close, [this] { close(); })->setDefault(true);
  layout->addLayout(buttons);
}

std::vector<char_code> missing_window::selected() const {
  if (!grid_) return {};
  std::vector<int> rows;
  for (const QModelIndex& index : grid_->selectionModel()->selectedIndexes()) {
    rows.push_back(index.row());
  }
  std::sort(rows.begin(), rows.end());
  std::vector<char_code> codes;
  codes.reserve(rows.size());
  for (const int row : rows) codes.push_back(missing_->codes()[static_cast<std::size_t>(row)]);
  return codes;
}

void missing_window::copy() {
  const auto chosen = selected();
  seams_.copy_text(from_utf8(missing_lines(chosen.empty() ? missing_->codes() : chosen)));
}

void missing_window::save() {
  const QString path =
      seams_.choose_save_file({save_title_, suggested_file(file_name_), save_filters_});
  if (path.isEmpty()) return;
  // A failed write leaves an earlier file of that name as it was.
  QSaveFile file(path);
  const std::string text = missing_lines(missing_->codes());
  const bool saved = file.open(QIODevice::WriteOnly) &&
                     file.write(text.data(), static_cast<qint64>(text.size())) ==
                         static_cast<qint64>(text.size()) &&
                     file.commit();
  if (!saved)
    seams_.warn(error_title_, not_saved_ + path + QStringLiteral(": ") + file.errorString());
}

}  // namespace korvasto
