#include "tests/gui/window_profile.h"

#include <QApplication>

#include "core/global_var.h"
#include "korvasto-en/en_window.h"
#include "korvasto-zh/zh_window.h"

namespace korvasto::testing {
namespace {

constexpr Qt::Alignment west = Qt::AlignLeft | Qt::AlignVCenter;
constexpr Qt::Alignment east = Qt::AlignRight | Qt::AlignVCenter;
constexpr Qt::Alignment centre = Qt::AlignCenter;

}  // namespace

void window_profile::count_row(const std::string& key, int row, int column, const QString& name,
                               int padding, const QString& size, const font_spec& font) {
  cells.push_back({row, column, name, west, padding, font});
  cells.push_back({row, column + 1, {}, centre, 0, font});
  cells.push_back({row, column + 2, size, west, 0, font});
  count_cells[key] = QPoint(column + 1, row);
  row_names[key] = name.chopped(1);
}

window_profile zh_profile() {
  window_profile p;
  p.make = [] { return std::make_unique<zh_window>(); };
  p.title = "Korvasto";
  p.size = QSize(1020, 680);
  p.dialog_title = "Choose font file";
  p.filters = QStringList{"TrueType/OpenType 字体 (*.ttf *.otf)", "TrueType 字体 (*.ttf)",
                          "OpenType 字体 (*.otf)", "全部文件 (*.*)"};
  p.no_font = "无";
  p.error_title = "错误";
  p.not_a_font = "这不是一个标准字体档。";
  p.not_counted = "无法统计此字体：";
  p.lists_not_read = "无法读取字表（在 %1 中查找）：";

  p.name_cell = QPoint(3, 0);

  const font_spec title{"Microsoft YaHei UI", 16, true, true};
  const font_spec text{"Microsoft YaHei UI", 13, false, false};
  p.cells = {
      {0, 0, "选择字体档：", east, 0, text}, {0, 1, "打开", centre, 0, text},
      {0, 2, "字体档：", east, 16, text},    {0, 3, "无", west, 0, text},
      {2, 3, "统一码区块", west, 5, title},
  };
  // Each group's heading stands two rows below the last set of the group
  // before it; the later sets stand in their groups (the levels of GB 18030
  // under it), so the third group starts three rows lower than the
  // catalogue's rows alone would put it.
  const std::vector<QString> headings{"简体中文编码", "简体/繁体中文编码", "繁体中文编码"};
  int row = 2;
  for (std::size_t group = 0; group < headings.size(); ++group) {
    p.cells.push_back({row, 0, headings[group], west, 20, title});
    for (const auto& set : zh_set_rows) {
      if (set.group != group) continue;
      p.count_row(std::string(set.key), ++row, 0, QString::fromUtf8(set.label) + "：", 16,
                  "/" + QString::number(set_rows[row_position(set_rows, set.key)].size), text);
    }
    row += 2;
  }
  row = 3;
  for (const auto& block : block_rows) {
    p.count_row(std::string(block.key), row++, 3, QString::fromUtf8(block.cn_name) + "：", 0,
                "/" + QString::number(block.size), text);
  }

  p.accepted_names = {"A.TTF", "A.Otf"};
  p.refused_names = {"A.ttc", "A.woff", "A.ttf.bak", ""};

  p.menu_entry = "缺字…";
  p.missing_title = "%1 — %2 — 缺字 (%3)";
  p.missing_summary = "缺 %1 字，共 %2 字";
  p.nothing_missing = "无缺字";
  p.copy = "复制";
  p.save = "保存…";
  p.close = "关闭";
  return p;
}

window_profile en_profile() {
  window_profile p;
  p.make = [] { return std::make_unique<en_window>(); };
  p.title = "Korvasto";
  p.size = QSize(500, 750);
  p.dialog_title = "Select font file";
  p.filters = QStringList{"TrueType/OpenType font (*.ttf *.otf)", "TrueType font (*.ttf)",
                          "OpenType font (*.otf)", "All files (*.*)"};
  p.no_font = "File name: null";
  p.name_prefix = "File name: ";
  p.error_title = "Error";
  p.not_a_font = "This is not a font file.";
  p.not_counted = "This font could not be counted: ";
  p.lists_not_read = "The character lists could not be read (looked for in %1): ";

  p.name_cell = QPoint(0, 1);

  const font_spec my_font{"Segoe UI", 12, false, true};
  const QFont app = QApplication::font();
  const font_spec plain{app.family(), app.pointSize(), app.bold(), app.underline()};
  p.cells = {
      {0, 0, "Choose font file: ", centre, 0, plain},
      {0, 1, "Open", centre, 0, plain},
      {1, 0, "File name: null", west, 12, plain},
      {2, 0, "Chinese Encodings", centre, 0, my_font},
  };
  int row = 3;
  for (const auto& set : set_rows) {
    p.count_row(std::string(set.key), row++, 0, QString::fromUtf8(set.name) + ":", 12,
                "/" + QString::number(set.size), plain);
  }
  p.cells.push_back({row++, 0, "Unicode Sector", centre, 0, my_font});
  for (const auto& block : block_rows) {
    p.count_row(std::string(block.key), row++, 0, QString::fromUtf8(block.name) + ":", 12,
                "/" + QString::number(block.size), plain);
  }

  p.accepted_names = {"A.OTF", "A.Ttf"};
  p.refused_names = {"A.ttc", "A.woff2", ""};

  p.menu_entry = "Missing characters…";
  p.missing_title = "%1 — %2 — missing (%3)";
  p.missing_summary = "%1 of %2 missing";
  p.nothing_missing = "Nothing missing";
  p.copy = "Copy";
  p.save = "Save…";
  p.close = "Close";
  return p;
}

}  // namespace korvasto::testing
