#include "tests/gui/window_profile.h"

#include <QApplication>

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
      {0, 0, "选择字体档：", east, 0, text},    {0, 1, "打开", centre, 0, text},
      {0, 2, "字体档：", east, 16, text},       {0, 3, "无", west, 0, text},
      {2, 0, "简体中文编码", west, 20, title},  {7, 0, "简体/繁体中文编码", west, 20, title},
      {11, 0, "繁体中文编码", west, 20, title}, {2, 3, "统一码区块", west, 5, title},
  };
  p.count_row("gb2312", 3, 0, "GB/T 2312：", 16, "/6763", text);
  p.count_row("3500changyong", 4, 0, "3500 字常用汉字表：", 16, "/3500", text);
  p.count_row("tongyong-guifan", 5, 0, "通用规范汉字表：", 16, "/8105", text);
  p.count_row("gbk", 8, 0, "GBK：", 16, "/20923", text);
  p.count_row("gb18030", 9, 0, "GB 18030：", 16, "/27581", text);
  p.count_row("4808changyong", 12, 0, "台湾教育部常用字：", 16, "/4808", text);
  p.count_row("6341cichangyong", 13, 0, "台湾教育部次常用字：", 16, "/6341", text);
  p.count_row("gb12345", 14, 0, "GB/T 12345：", 16, "/6866", text);
  p.count_row("big5", 15, 0, "五大码 (Big5)：", 16, "/13058", text);
  p.count_row("hkscs", 16, 0, "香港增补字符集 (HKSCS)：", 16, "/4640", text);
  p.count_row("kangxi", 3, 3, "康熙部首：", 0, "/214", text);
  p.count_row("kangxi-sup", 4, 3, "汉字部首补充：", 0, "/115", text);
  p.count_row("basic", 5, 3, "中日韩统一表意文字：", 0, "/20989", text);
  p.count_row("ext-a", 6, 3, "中日韩统一表意文字—扩展A区：", 0, "/6592", text);
  p.count_row("compat", 7, 3, "中日韩兼容表意文字：", 0, "/472", text);
  p.count_row("ext-b", 8, 3, "中日韩统一表意文字—扩展B区：", 0, "/42718", text);
  p.count_row("ext-c", 9, 3, "中日韩统一表意文字—扩展C区：", 0, "/4149", text);
  p.count_row("ext-d", 10, 3, "中日韩统一表意文字—扩展D区：", 0, "/222", text);
  p.count_row("ext-e", 11, 3, "中日韩统一表意文字—扩展E区：", 0, "/5762", text);
  p.count_row("ext-f", 12, 3, "中日韩统一表意文字—扩展F区：", 0, "/7473", text);
  p.count_row("compat-sup", 13, 3, "中日韩兼容表意文字（补充区）：", 0, "/542", text);
  p.count_row("ext-g", 14, 3, "中日韩统一表意文字—扩展G区：", 0, "/4939", text);

  p.accepted_names = {"A.TTF", "A.Otf"};
  p.refused_names = {"A.ttc", "A.woff", "A.ttf.bak", ""};

  p.menu_entry = "缺字…";
  p.missing_title = "%1 — 缺字 (%2)";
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
      {13, 0, "Unicode Sector", centre, 0, my_font},
  };
  p.count_row("gb2312", 3, 0, "GB/T 2312:", 12, "/6763", plain);
  p.count_row("gb12345", 4, 0, "GB/T 12345:", 12, "/6866", plain);
  p.count_row("gbk", 5, 0, "GBK:", 12, "/20923", plain);
  p.count_row("gb18030", 6, 0, "GB 18030:", 12, "/27581", plain);
  p.count_row("tongyong-guifan", 7, 0, "通用规范汉字表:", 12, "/8105", plain);
  p.count_row("3500changyong", 8, 0, "3500 字常用汉字表:", 12, "/3500", plain);
  p.count_row("4808changyong", 9, 0, "台湾教育部常用字:", 12, "/4808", plain);
  p.count_row("6341cichangyong", 10, 0, "台湾教育部次常用字:", 12, "/6341", plain);
  p.count_row("big5", 11, 0, "五大码:", 12, "/13058", plain);
  p.count_row("hkscs", 12, 0, "香港增补字符集:", 12, "/4640", plain);
  p.count_row("kangxi", 14, 0, "Kangxi Radicals:", 12, "/214", plain);
  p.count_row("kangxi-sup", 15, 0, "CJK Radical Supplements:", 12, "/115", plain);
  p.count_row("basic", 16, 0, "CJK Unified Ideographs:", 12, "/20989", plain);
  p.count_row("ext-a", 17, 0, "CJK Unified Ideographs Extension A:", 12, "/6592", plain);
  p.count_row("compat", 18, 0, "CJK Compatibility Ideographs:", 12, "/472", plain);
  p.count_row("ext-b", 19, 0, "CJK Unified Ideographs Extension B:", 12, "/42718", plain);
  p.count_row("ext-c", 20, 0, "CJK Unified Ideographs Extension C:", 12, "/4149", plain);
  p.count_row("ext-d", 21, 0, "CJK Unified Ideographs Extension D:", 12, "/222", plain);
  p.count_row("ext-e", 22, 0, "CJK Unified Ideographs Extension E:", 12, "/5762", plain);
  p.count_row("ext-f", 23, 0, "CJK Unified Ideographs Extension F:", 12, "/7473", plain);
  p.count_row("compat-sup", 24, 0, "CJK Compatibility Ideographs Supplement:", 12, "/542", plain);
  p.count_row("ext-g", 25, 0, "CJK Unified Ideographs Extension G:", 12, "/4939", plain);

  p.accepted_names = {"A.OTF", "A.Ttf"};
  p.refused_names = {"A.ttc", "A.woff2", ""};

  p.menu_entry = "Missing characters…";
  p.missing_title = "%1 — missing (%2)";
  p.missing_summary = "%1 of %2 missing";
  p.nothing_missing = "Nothing missing";
  p.copy = "Copy";
  p.save = "Save…";
  p.close = "Close";
  return p;
}

}  // namespace korvasto::testing
