#include "korvasto-zh/zh_window.h"

#include <QFont>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

#include "gui-common/grid_rows.h"
#include "gui-common/qt_text.h"

namespace korvasto {
namespace {

open_texts zh_texts() {
  return {
      // The dialog's title is English in this window too.
      QStringLiteral("Choose font file"),
      {QStringLiteral("TrueType/OpenType 字体 (*.ttf *.otf)"),
       QStringLiteral("TrueType 字体 (*.ttf)"), QStringLiteral("OpenType 字体 (*.otf)"),
       QStringLiteral("全部文件 (*.*)")},
      QStringLiteral("无"),
      {},
      QStringLiteral("错误"),
      QStringLiteral("这不是一个标准字体档。"),
      QStringLiteral("无法统计此字体："),
      QStringLiteral("无法读取字表（在 %1 中查找）："),
      {
          QStringLiteral("缺字…"),
          QStringLiteral("双击或右击查看缺字"),
          QStringLiteral("%1 — %2 — 缺字 (%3)"),
          QStringLiteral("缺 %1 字，共 %2 字"),
          QStringLiteral("无缺字"),
          QStringLiteral("复制"),
          QStringLiteral("保存…"),
          QStringLiteral("关闭"),
          QStringLiteral("保存缺字"),
          {QStringLiteral("文本文件 (*.txt)"), QStringLiteral("全部文件 (*.*)")},
          QStringLiteral("无法保存："),
      },
  };
}

}  // namespace

zh_window::zh_window() : count_window(zh_texts(), QSize(1020, 680)) {
  const QString family = QStringLiteral("Microsoft YaHei UI");
  QFont text_font(family, 13);
  QFont title_font(family, 16, QFont::Bold);
  title_font.setUnderline(true);
  // Every label and the button inherit it; the headings override it.
  setFont(text_font);

  QGridLayout& layout = grid();
  const auto heading = [&](const QString& text, int row, int column, int padding) {
    QLabel* label = text_label(text, this);
    label->setFont(title_font);
    place(layout, label, row, column, stick::west, padding);
  };

  place(layout, text_label(QStringLiteral("选择字体档："), this), 0, 0, stick::east);
  auto* open = new QPushButton(QStringLiteral("打开"), this);
  connect(open, &QPushButton::clicked, this, [this] { open_file(); });
  place(layout, open, 0, 1, stick::centre);
  place(layout, text_label(QStringLiteral("字体档："), this, Qt::AlignRight), 0, 2, stick::east,
        16);
  place(layout, font_name(), 0, 3, stick::west);

  // Each group's heading stands two rows below the last set of the group
  // before it, leaving one empty row between the groups.
  // The groups' sets, later ones among them, are in `zh_set_rows`.
  int row = 2;
  const auto group = [&](const QString& title, std::size_t number) {
    heading(title, row, 0, 20);
    for (const auto& set : zh_set_rows) {
      if (set.group != number) continue;
      add_count_row(layout, ++row, 0, from_utf8(set.label) + u'：', 16, cjk_var(set.key),
                    set_rows[row_position(set_rows, set.key)].size);
    }
    row += 2;
  };
  group(QStringLiteral("简体中文编码"), 0);
  group(QStringLiteral("简体/繁体中文编码"), 1);
  group(QStringLiteral("繁体中文编码"), 2);

  heading(QStringLiteral("统一码区块"), 2, 3, 5);
  row = 3;
  for (const auto& block : block_rows) {
    add_count_row(layout, row++, 3, from_utf8(block.cn_name) + u'：', 0, unicode_var(block.key),
                  block.size);
  }
  fit_rows();
}

}  // namespace korvasto
