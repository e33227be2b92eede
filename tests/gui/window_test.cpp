// One suite for both windows, run once with each window's profile.
#include <QAbstractButton>
#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "gui-common/path_rules.h"
#include "tests/gui/window_profile.h"
#include "tests/support/font_builder.h"

using namespace korvasto;
using namespace korvasto::testing;

namespace {

// A message box as the tests record it.
QString box(const QString& title, const QString& text) { return title + " | " + text; }

using counts = std::map<std::string, std::size_t>;  // a key not listed counts 0

// Each list holds one character more than the list before it, so that every
// set of font A gets a count of its own and a count shown in another set's row
// is caught.
void write_lists(const std::filesystem::path& dir) {
  const char* const characters[] = {"一", "丁", "七", "万", "丈", "三", "上", "下", "不"};
  const char* const keys[] = {"gb2312",          "gb12345",       "gbk",
                              "tongyong-guifan", "3500changyong", "4808changyong",
                              "6341cichangyong", "big5",          "hkscs"};
  std::string text;
  for (std::size_t i = 0; i < std::size(keys); ++i) {
    text += std::string(characters[i]) + "\n";
    write_file(dir / (std::string(keys[i]) + "-han.txt"), text);
  }
}

// The nine list characters, two Kangxi radicals, one character each of
// Extensions A and B, and a Latin letter that lies in no block.
bytes font_a() {
  return font_with_cmap({
      {3, 1,
       format4({{0x41, 1},
                {0x2F00, 2},
                {0x2F01, 3},
                {0x3400, 4},
                {0x4E00, 5},
                {0x4E01, 6},
                {0x4E03, 7},
                {0x4E07, 8},
                {0x4E08, 9},
                {0x4E09, 10},
                {0x4E0A, 11},
                {0x4E0B, 12},
                {0x4E0D, 13}})},
      {3, 10, format12({{0x20000, 0x20000, 14}})},
  });
}
const counts font_a_counts{
    {"gb2312", 1},        {"gb12345", 2},         {"gbk", 3},
    {"gb18030", 10},      {"tongyong-guifan", 4}, {"3500changyong", 5},
    {"4808changyong", 6}, {"6341cichangyong", 7}, {"big5", 8},
    {"hkscs", 9},         {"kangxi", 2},          {"basic", 9},
    {"ext-a", 1},         {"ext-b", 1},
};

// The first list character, which every list holds, and characters no list holds.
bytes font_b() {
  return font_with_cmap({{3, 1, format4({{0x3400, 1}, {0x3401, 2}, {0x4E00, 3}, {0xF900, 4}})}});
}
const counts font_b_counts{
    {"gb2312", 1},        {"gb12345", 1},         {"gbk", 1},
    {"gb18030", 3},       {"tongyong-guifan", 1}, {"3500changyong", 1},
    {"4808changyong", 1}, {"6341cichangyong", 1}, {"big5", 1},
    {"hkscs", 1},         {"basic", 1},           {"ext-a", 2},
    {"compat", 1},
};

}  // namespace

class window_test : public QObject {
  Q_OBJECT

 public:
  explicit window_test(window_profile profile) : p_(std::move(profile)) {}

 private slots:
  void initTestCase() {
    QVERIFY(fonts_.isValid() && lists_.isValid() && no_lists_.isValid() && bad_lists_.isValid());
    write_lists(to_path(lists_.path()));
    write_lists(to_path(bad_lists_.path()));
    write_file(to_path(bad_lists_.filePath("big5-han.txt")), std::string("\xE4\xB8\n"));
    write_file(to_path(font_path("empty.ttf")), std::string());
    std::filesystem::create_directory(to_path(font_path("folder.ttf")));
    // The second subtable points past the table: the error comes only when the
    // count reaches it, from inside count_char.
    write_file(to_path(font_path("dropped.ttf")),
               korvasto::testing::font_with_cmap(
                   {{3, 1, korvasto::testing::format4({{0x4E00, 1}})}, {3, 10, {}}}));
    write_file(to_path(font_path("counted.ttf")), font_a());
    write_file(to_path(font_path("B.ttf")), font_b());
    write_file(to_path(font_path("broken.ttf")), std::string("not a font\n"));
    for (const auto& names : {p_.accepted_names, p_.refused_names}) {
      for (const QString& name : names) {
        if (!name.isEmpty()) write_file(to_path(font_path(name)), font_a());
      }
    }
  }

  void init() {
    window_ = p_.make();
    window_->set_list_dir(to_path(lists_.path()));
    window_->seams() = {
        [this](const file_request& request) {
          requests_.push_back(request);
          return answer_;
        },
        [this](const QString& title, const QString& text) { informed_ << box(title, text); },
        [this](const QString& title, const QString& text) { warned_ << box(title, text); },
    };
    forget_messages();
  }

  void cleanup() { window_.reset(); }

  void start_state() {
    QCOMPARE(window_->windowTitle(), p_.title);
    QCOMPARE(window_->size(), p_.size);
    QCOMPARE(name_shown(), p_.no_font);
    QCOMPARE(counts_shown(), expected({}, false));
  }

  void layout_data() {
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("alignment");
    QTest::addColumn<int>("padding");
    QTest::addColumn<QString>("family");
    QTest::addColumn<int>("points");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<bool>("underline");
    for (const cell& c : p_.cells) {
      QTest::addRow("row %d column %d", c.row, c.column)
          << c.row << c.column << c.text << static_cast<int>(c.alignment) << c.padding
          << c.font.family << c.font.points << c.font.bold << c.font.underline;
    }
  }

  void layout() {
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(QString, text);
    QFETCH(int, alignment);
    QFETCH(int, padding);
    QFETCH(QString, family);
    QFETCH(int, points);
    QFETCH(bool, bold);
    QFETCH(bool, underline);
    const QLayoutItem* item = grid().itemAtPosition(row, column);
    QVERIFY(item && item->widget());
    QCOMPARE(text_of(item->widget()), text);
    QCOMPARE(static_cast<int>(item->alignment()), alignment);
    QCOMPARE(item->widget()->contentsMargins(), QMargins(padding, 0, padding, 0));
    const QFont font = item->widget()->font();
    QCOMPARE(font.family(), family);
    QCOMPARE(font.pointSize(), points);
    QCOMPARE(font.bold(), bold);
    QCOMPARE(font.underline(), underline);
  }

  // The cells the table leaves out hold nothing, and a larger window leaves
  // the grid at its natural size in its top-left corner.
  void grid_holds_the_table_alone() {
    int rows = 0;
    int columns = 0;
    std::vector<QPoint> filled;
    for (const cell& c : p_.cells) {
      rows = std::max(rows, c.row + 1);
      columns = std::max(columns, c.column + 1);
      filled.emplace_back(c.column, c.row);
    }
    QCOMPARE(grid().rowCount(), rows);
    QCOMPARE(grid().columnCount(), columns);
    for (int r = 0; r < rows; ++r) {
      for (int c = 0; c < columns; ++c) {
        const bool listed = std::find(filled.begin(), filled.end(), QPoint(c, r)) != filled.end();
        QVERIFY2(listed || !grid().itemAtPosition(r, c),
                 qPrintable(QString("row %1 column %2 is not empty").arg(r).arg(c)));
      }
    }

    window_->show();
    QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
    window_->resize(p_.size + QSize(300, 300));
    QTRY_COMPARE(window_->size(), p_.size + QSize(300, 300));
    const QRect used = grid().cellRect(0, 0).united(grid().cellRect(rows - 1, columns - 1));
    QCOMPARE(used, QRect(QPoint(0, 0), grid().sizeHint()));
  }

  void file_dialog() {
    open({});
    QCOMPARE(requests_.size(), std::size_t{1});
    QCOMPARE(requests_[0].title, p_.dialog_title);
    QCOMPARE(requests_[0].directory,
             QStandardPaths::writableLocation(QStandardPaths::DesktopLocation));
    QCOMPARE(requests_[0].filters, p_.filters);
  }

  void accepted_name_data() { name_rows(p_.accepted_names); }
  void accepted_name() {
    QFETCH(QString, name);
    const QString path = font_path(name);
    open(path);
    QCOMPARE(name_shown(), p_.name_prefix + name);
    QCOMPARE(informed_, QStringList{box("Progress", "Loaded file: " + path)});
    QCOMPARE(warned_, QStringList{});
    QCOMPARE(counts_shown(), expected(font_a_counts));
  }

  // The refused files hold a font; only their names turn them away.
  void refused_name_data() { name_rows(p_.refused_names); }
  void refused_name() {
    QFETCH(QString, name);
    open(font_path("B.ttf"));
    forget_messages();
    open(name.isEmpty() ? QString() : font_path(name));
    QCOMPARE(name_shown(), p_.no_font);
    QCOMPARE(warned_, QStringList{box(p_.error_title, p_.not_a_font)});
    QCOMPARE(informed_, QStringList{});
    QCOMPARE(counts_shown(), expected(font_b_counts));
  }

  void second_font_replaces_counts() {
    open(font_path("counted.ttf"));
    QCOMPARE(counts_shown(), expected(font_a_counts));
    open(font_path("B.ttf"));
    QCOMPARE(counts_shown(), expected(font_b_counts));
    QCOMPARE(name_shown(), p_.name_prefix + "B.ttf");
  }

  void failed_count_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("lists");
    QTest::addColumn<QString>("named_file");
    QTest::newRow("text file named .ttf") << "broken.ttf"
                                          << "good"
                                          << "broken.ttf";
    QTest::newRow("empty file") << "empty.ttf"
                                << "good"
                                << "empty.ttf";
    QTest::newRow("folder named .ttf") << "folder.ttf"
                                       << "good"
                                       << "folder.ttf";
    QTest::newRow("undecodable subtable") << "dropped.ttf"
                                          << "good"
                                          << "'cmap' subtable 2";
    QTest::newRow("missing list") << "counted.ttf"
                                  << "none"
                                  << "gb2312-han.txt";
    QTest::newRow("list not UTF-8") << "counted.ttf"
                                    << "bad"
                                    << "big5-han.txt";
  }
  void failed_count() {
    QFETCH(QString, name);
    QFETCH(QString, lists);
    QFETCH(QString, named_file);
    open(font_path("B.ttf"));
    forget_messages();
    if (lists != "good") {
      window_->set_list_dir(to_path(lists == "none" ? no_lists_.path() : bad_lists_.path()));
    }

    const QString path = font_path(name);
    open(path);
    QCOMPARE(informed_, QStringList{box("Progress", "Loaded file: " + path)});
    QCOMPARE(warned_.size(), 1);
    QVERIFY2(warned_[0].startsWith(box(p_.error_title, p_.not_counted)) &&
                 warned_[0].contains(named_file),
             qPrintable(warned_[0]));
    QCOMPARE(name_shown(), p_.no_font);
    QCOMPARE(counts_shown(), expected(font_b_counts));

    window_->set_list_dir(to_path(lists_.path()));
    open(font_path("counted.ttf"));
    QCOMPARE(counts_shown(), expected(font_a_counts));
  }

 private:
  QGridLayout& grid() { return *qobject_cast<QGridLayout*>(window_->layout()); }

  static QString text_of(const QWidget* widget) {
    if (const auto* label = qobject_cast<const QLabel*>(widget)) return label->text();
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) return button->text();
    return "<not a label or button>";
  }

  QString shown_at(QPoint cell) {
    const QLayoutItem* item = grid().itemAtPosition(cell.y(), cell.x());
    return item ? text_of(item->widget()) : "<empty cell>";
  }

  QString name_shown() { return shown_at(p_.name_cell); }

  QStringList counts_shown() {
    QStringList shown;
    for (const auto& [key, cell] : p_.count_cells) {
      shown << QString::fromStdString(key) + '=' + shown_at(cell);
    }
    return shown;
  }

  QStringList expected(const counts& values, bool counted = true) const {
    QStringList shown;
    for (const auto& [key, cell] : p_.count_cells) {
      const auto value = values.find(key);
      const QString text =
          counted ? QString::number(value == values.end() ? 0 : value->second) : QString();
      shown << QString::fromStdString(key) + '=' + text;
    }
    return shown;
  }

  static void name_rows(const std::vector<QString>& names) {
    QTest::addColumn<QString>("name");
    for (const QString& name : names) {
      QTest::newRow(name.isEmpty() ? "cancelled dialog" : qPrintable(name)) << name;
    }
  }

  QString font_path(const QString& name) const { return fonts_.filePath(name); }

  // Answers the dialog with `path` and clicks the Open button.
  void open(const QString& path) {
    answer_ = path;
    auto* button = qobject_cast<QAbstractButton*>(grid().itemAtPosition(0, 1)->widget());
    QVERIFY(button);
    button->click();
  }

  void forget_messages() {
    requests_.clear();
    informed_.clear();
    warned_.clear();
  }

  window_profile p_;
  QTemporaryDir fonts_;
  QTemporaryDir lists_;
  QTemporaryDir no_lists_;
  QTemporaryDir bad_lists_;
  std::unique_ptr<count_window> window_;
  QString answer_;
  std::vector<file_request> requests_;
  QStringList informed_;
  QStringList warned_;
};

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  QStringList arguments = QApplication::arguments();
  if (arguments.size() < 2 || (arguments[1] != "zh" && arguments[1] != "en")) {
    std::fprintf(stderr, "usage: %s zh|en [Qt Test options]\n", argv[0]);
    return 2;
  }
  window_test test(arguments[1] == "zh" ? zh_profile() : en_profile());
  arguments.removeAt(1);
  return QTest::qExec(&test, arguments);
}

#include "window_test.moc"
