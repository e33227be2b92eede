#include "gui-common/count_window.h"

#include <QContextMenuEvent>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGridLayout>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QStandardPaths>
#include <cstdlib>
#include <exception>
#include <stdexcept>
#include <string>

#include "core/count_char.h"
#include "core/file_error.h"
#include "core/get_char.h"
#include "gui-common/grid_rows.h"
#include "gui-common/path_rules.h"
#include "gui-common/qt_text.h"

namespace korvasto {
namespace {

// Count labels exist for the rows' keys only; any other key is a bug.
template <typename Row, std::size_t N>
std::size_t index_of(const std::array<Row, N>& rows, std::string_view key) {
  const auto position = row_position(rows, key);
  if (position == N) throw std::out_of_range("no catalogue entry " + std::string(key));
  return position;
}

}  // namespace

count_window::count_window(open_texts texts, QSize size)
    : texts_(std::move(texts)),
      seams_(modal_seams(this)),
      pop_up_(modal_menu()),
      grid_(new QGridLayout(this)),
      font_name_(text_label(texts_.no_font, this)) {
  setWindowTitle(QStringLiteral("Korvasto"));
  resize(size);
  // Labels here have no border of their own: a few pixels between cells keep a
  // count from touching its size, and the padding the windows ask for comes on
  // top. The grid keeps its natural size in the top-left corner of a larger
  // window.
  grid_->setContentsMargins(0, 0, 0, 0);
  grid_->setHorizontalSpacing(6);
  grid_->setVerticalSpacing(2);
  grid_->setAlignment(Qt::AlignTop | Qt::AlignLeft);
  for (auto& label : cjk_var_) label = text_label({}, this);
  for (auto& label : unicode_var_) label = text_label({}, this);
  setAcceptDrops(true);
}

QLabel* count_window::cjk_var(std::string_view set_key) const {
  return cjk_var_[index_of(set_rows, set_key)];
}

QLabel* count_window::unicode_var(std::string_view block_key) const {
  return unicode_var_[index_of(block_rows, block_key)];
}

void count_window::fit_rows() { resize(size().expandedTo(sizeHint())); }

void count_window::open_file() {
  count_file(seams_.choose_file({texts_.dialog_title,
                                 QStandardPaths::writableLocation(QStandardPaths::DesktopLocation),
                                 texts_.filters}));
}

void count_window::count_file(const QString& path) {
  if (!is_font_path(path)) {
    font_name_->setText(texts_.no_font);
    seams_.warn(texts_.error_title, texts_.not_a_font);
    return;
  }
  font_name_->setText(texts_.name_prefix + path_leaf(path));
  const message_box progress = [this](std::string_view title, std::string_view message) {
    seams_.inform(from_utf8(title), from_utf8(message));
  };
  // An exception must not leave a Qt event handler, and the name of a font
  // that was not counted must not stand beside the counts of another; nor
  // are missing characters offered beside counts that are not this font's.
  const auto fail = [&](const QString& why, const std::exception& error) {
    counted_.reset();
    offer_missing(false);
    font_name_->setText(texts_.no_font);
    seams_.warn(texts_.error_title, why + QString::fromUtf8(error.what()));
  };
  std::optional<font_char_list> font;
  try {
    font = font_import(to_path(path), progress);
  } catch (const std::exception& error) {
    fail(texts_.not_counted, error);
    return;
  }
  // A list that cannot be read is no fault of the font, and the user needs
  // to know where the lists were looked for.
  std::optional<character_lists> lists;
  try {
    lists = load_character_lists(list_dir_);
  } catch (const std::exception& error) {
    fail(texts_.lists_not_read.arg(list_folder_text()), error);
    return;
  }
  try {
    counted_.emplace(*font, std::move(*lists));
    counted_face_ = from_utf8(font->face_name());
  } catch (const std::exception& error) {
    fail(texts_.not_counted, error);
    return;
  }
  if (counted_face_.isEmpty()) counted_face_ = path_leaf(path);
  const coverage& counts = counted_->counts();
  for (std::size_t i = 0; i < set_row_total; ++i) {
    cjk_var_[i]->setText(QString::number(counts.cjk_char_count[i].second));
  }
  for (std::size_t i = 0; i < block_row_total; ++i) {
    unicode_var_[i]->setText(QString::number(counts.unicode_char_count[i].second));
  }
  offer_missing(true);
}

QString count_window::list_folder_text() const {
  std::error_code ec;
  const auto folder = std::filesystem::absolute(list_dir_.empty() ? "." : list_dir_, ec);
  return QDir::toNativeSeparators(from_utf8(path_text(ec ? list_dir_ : folder.lexically_normal())));
}

QLabel* count_window::count_label(std::string_view key) const {
  return row_position(set_rows, key) < set_row_total ? cjk_var(key) : unicode_var(key);
}

std::optional<QPoint> count_window::cell_of(const QWidget* widget) const {
  const int index = widget ? grid_->indexOf(widget) : -1;
  if (index < 0) return std::nullopt;
  int row = 0, column = 0, rows = 0, columns = 0;
  grid_->getItemPosition(index, &row, &column, &rows, &columns);
  return QPoint(column, row);
}

std::optional<std::string_view> count_window::row_of(const QWidget* widget) const {
  const auto at = cell_of(widget);
  if (!at) return std::nullopt;
  // A row is its name, its count and its size, side by side.
  const auto holds = [&](const QLabel* count) {
    const auto centre = cell_of(count);
    return centre && centre->y() == at->y() && std::abs(centre->x() - at->x()) <= 1;
  };
  for (std::size_t i = 0; i < set_row_total; ++i) {
    if (holds(cjk_var_[i])) return set_rows[i].key;
  }
  for (std::size_t i = 0; i < block_row_total; ++i) {
    if (holds(unicode_var_[i])) return block_rows[i].key;
  }
  return std::nullopt;
}

void count_window::offer_missing(bool offered) {
  const QString tip = offered ? texts_.missing.count_tooltip : QString();
  for (auto* label : cjk_var_) label->setToolTip(tip);
  for (auto* label : unicode_var_) label->setToolTip(tip);
}

void count_window::show_missing(std::string_view key) {
  if (!counted_) return;
  // The row's name without the colon that follows it in the grid.
  const QPoint count = *cell_of(count_label(key));
  const auto* name =
      qobject_cast<const QLabel*>(grid_->itemAtPosition(count.y(), count.x() - 1)->widget());
  QString title = name->text();
  if (title.endsWith(u':') || title.endsWith(u'\uFF1A')) title.chop(1);

  auto* window =
      new missing_window(title, key, counted_face_, counted_->missing(key),
                         counted_->countable(key), texts_.missing, texts_.error_title, this);
  window->show();
}

void count_window::mouseDoubleClickEvent(QMouseEvent* event) {
  const auto key = row_of(childAt(event->position().toPoint()));
  if (key && event->button() == Qt::LeftButton) {
    show_missing(*key);
    return;
  }
  QWidget::mouseDoubleClickEvent(event);
}

void count_window::contextMenuEvent(QContextMenuEvent* event) {
  const auto key = row_of(childAt(event->pos()));
  if (!key || !counted_) {
    event->ignore();
    return;
  }
  QMenu menu(this);
  connect(menu.addAction(texts_.missing.menu_entry), &QAction::triggered, this,
          [this, key] { show_missing(*key); });
  pop_up_(menu, event->globalPos());
}

void count_window::dragEnterEvent(QDragEnterEvent* event) {
  // Anything may be dropped: what cannot be counted is refused with the box
  // for a wrong file name.
  event->setDropAction(Qt::CopyAction);
  event->accept();
}

void count_window::dropEvent(QDropEvent* event) {
  const QList<QUrl> urls = event->mimeData()->urls();
  const bool one_file = urls.size() == 1 && urls[0].isLocalFile();
  // Copying, never moving: the file stays where it was.
  event->setDropAction(Qt::CopyAction);
  event->setAccepted(one_file);
  // The count and the boxes wait until the drop has ended, so that the program
  // the file came from is not held up meanwhile.
  if (one_file) {
    const QString path = urls[0].toLocalFile();
    QMetaObject::invokeMethod(
        this, [this, path] { count_file(path); }, Qt::QueuedConnection);
  } else {
    QMetaObject::invokeMethod(
        this, [this] { seams_.warn(texts_.error_title, texts_.not_a_font); }, Qt::QueuedConnection);
  }
}

}  // namespace korvasto
