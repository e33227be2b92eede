#include "gui-common/count_window.h"

#include <QGridLayout>
#include <QLabel>
#include <QStandardPaths>
#include <exception>
#include <stdexcept>

#include "core/count_char.h"
#include "core/get_char.h"
#include "gui-common/grid_rows.h"
#include "gui-common/path_rules.h"
#include "gui-common/qt_text.h"

namespace korvasto {
namespace {

// Count labels exist for catalogue keys only; any other key is a bug.
template <typename Value, std::size_t N>
std::size_t index_of(const ordered_table<Value, N>& table, std::string_view key) {
  const auto position = position_of(table, key);
  if (position == N) throw std::out_of_range("no catalogue entry " + std::string(key));
  return position;
}

}  // namespace

count_window::count_window(open_texts texts, QSize size)
    : texts_(std::move(texts)),
      seams_(modal_seams(this)),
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
}

QLabel* count_window::cjk_var(std::string_view set_key) const {
  return cjk_var_[index_of(cjk_list, set_key)];
}

QLabel* count_window::unicode_var(std::string_view block_key) const {
  return unicode_var_[index_of(unicode_list, block_key)];
}

void count_window::open_file() {
  const QString path = seams_.choose_file(
      {texts_.dialog_title, QStandardPaths::writableLocation(QStandardPaths::DesktopLocation),
       texts_.filters});
  if (!is_font_path(path)) {
    font_name_->setText(texts_.no_font);
    seams_.warn(texts_.error_title, texts_.not_a_font);
    return;
  }
  font_name_->setText(texts_.name_prefix + path_leaf(path));
  const message_box progress = [this](std::string_view title, std::string_view message) {
    seams_.inform(from_utf8(title), from_utf8(message));
  };
  coverage counts;
  try {
    counts = count_char(font_import(to_path(path), progress), list_dir_);
  } catch (const std::exception& error) {
    // An exception must not leave a Qt event handler, and the name of a font
    // that was not counted must not stand beside the counts of another.
    font_name_->setText(texts_.no_font);
    seams_.warn(texts_.error_title, texts_.not_counted + QString::fromUtf8(error.what()));
    return;
  }
  for (std::size_t i = 0; i < set_total; ++i) {
    cjk_var_[i]->setText(QString::number(counts.cjk_char_count[i].second));
  }
  for (std::size_t i = 0; i < block_total; ++i) {
    unicode_var_[i]->setText(QString::number(counts.unicode_char_count[i].second));
  }
}

}  // namespace korvasto
