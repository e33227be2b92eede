// One suite for both windows, run once with each window's profile.
#include <QAbstractButton>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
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

#include "core/global_var.h"
#include "gui-common/missing_window.h"
#include "gui-common/path_rules.h"
#include "tests/gui/window_profile.h"
#include "tests/support/cli_runner.h"
#include "tests/support/font_builder.h"
#include "tests/support/list_files.h"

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
  const char* const characters[] = {"一", "丁", "七", "万", "丈", "三", "上", "下", "不",
                                    "与", "丐", "丑", "丒", "专", "且", "丕", "世"};
  static_assert(std::size(characters) == list_keys.size());
  std::map<std::string, std::string> lists;
  std::string text;
  for (std::size_t i = 0; i < list_keys.size(); ++i) {
    text += std::string(characters[i]) + "\n";
    lists[std::string(list_keys[i])] = text;
  }
  korvasto::testing::write_lists(dir, "", lists);
}

// The seventeen list characters, two Kangxi radicals, one character each of
// Extensions A, B and H, an ideographic comma (CJK Symbols and Punctuation)
// and a Latin letter that lies in no block.
bytes font_a() {
  return font_with_cmap({
      {3, 1,
       format4({{0x41, 1},    {0x2F00, 2},  {0x2F01, 3},  {0x3001, 18}, {0x3400, 4},  {0x4E00, 5},
                {0x4E01, 6},  {0x4E03, 7},  {0x4E07, 8},  {0x4E08, 9},  {0x4E09, 10}, {0x4E0A, 11},
                {0x4E0B, 12}, {0x4E0D, 13}, {0x4E0E, 16}, {0x4E10, 17}, {0x4E11, 19}, {0x4E12, 20},
                {0x4E13, 21}, {0x4E14, 22}, {0x4E15, 23}, {0x4E16, 24}})},
      {3, 10, format12({{0x20000, 0x20000, 14}, {0x31350, 0x31350, 15}})},
  });
}
const counts font_a_counts{
    {"gb2312", 1},
    {"gb12345", 2},
    {"gbk", 3},
    {"gb18030", 18},
    {"tongyong-guifan", 4},
    {"3500changyong", 5},
    {"4808changyong", 6},
    {"6341cichangyong", 7},
    {"big5", 8},
    {"hkscs", 9},
    {"kangxi", 2},
    {"basic", 17},
    {"ext-a", 1},
    {"ext-b", 1},
    {"gb18030-2022-1", 18},
    {"gb18030-2022-2", 18},
    {"gb18030-2022-3", 19},
    {"ext-h", 1},
    {"tongyong-guifan-2", 10},
    {"tongyong-guifan-3", 11},
    {"hkscs-2016", 12},
    {"hk-glyph", 13},
    {"cns11643-1", 14},
    {"cns11643-2", 15},
    {"adobe-gb1-6", 16},
    {"adobe-cns1-7", 17},
    {"cjk-symbols", 1},
};

// The first list character, which every list holds, and characters no list holds.
bytes font_b() {
  return font_with_cmap({{3, 1, format4({{0x3400, 1}, {0x3401, 2}, {0x4E00, 3}, {0xF900, 4}})}});
}
const counts font_b_counts{
    {"gb2312", 1},
    {"gb12345", 1},
    {"gbk", 1},
    {"gb18030", 3},
    {"tongyong-guifan", 1},
    {"3500changyong", 1},
    {"4808changyong", 1},
    {"6341cichangyong", 1},
    {"big5", 1},
    {"hkscs", 1},
    {"basic", 1},
    {"ext-a", 2},
    {"compat", 1},
    {"gb18030-2022-1", 3},
    {"gb18030-2022-2", 3},
    {"gb18030-2022-3", 3},
    {"tongyong-guifan-2", 1},
    {"tongyong-guifan-3", 1},
    {"hkscs-2016", 1},
    {"hk-glyph", 1},
    {"cns11643-1", 1},
    {"cns11643-2", 1},
    {"adobe-gb1-6", 1},
    {"adobe-cns1-7", 1},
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
    QVERIFY(idle_lists_.isValid());
    write_lists(to_path(idle_lists_.path()));
    write_file(to_path(idle_lists_.filePath("gb2312-han.txt")), std::string("中 \n"));
    write_file(to_path(font_path("empty.ttf")), std::string());
    std::filesystem::create_directory(to_path(font_path("folder.ttf")));
    // The second subtable points past the table: the error comes only when the
    // count reaches it, from inside count_char.
    write_file(to_path(font_path("dropped.ttf")),
               korvasto::testing::font_with_cmap(
                   {{3, 1, korvasto::testing::format4({{0x4E00, 1}})}, {3, 10, {}}}));
    // Only a Macintosh map: nothing can count, which the error box says.
    write_file(
        to_path(font_path("mac.ttf")),
        korvasto::testing::font_with_cmap({{1, 0, korvasto::testing::format4({{0x4E00, 1}})}}));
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
    window_->pop_up() = [this](QMenu& menu, const QPoint&) {
      for (const QAction* action : menu.actions()) menus_ << action->text();
      if (!menu.actions().isEmpty()) menu.actions()[0]->trigger();
    };
    forget_messages();
    menus_.clear();
  }

  void cleanup() { window_.reset(); }

  void start_state() {
    QCOMPARE(window_->windowTitle(), p_.title);
    // Wider or taller only where its rows need more room than that size.
    QCOMPARE(window_->size(), p_.size.expandedTo(window_->sizeHint()));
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
    QTest::newRow("no Unicode map") << "mac.ttf"
                                    << "good"
                                    << "no Unicode character map";
    QTest::newRow("missing list") << "counted.ttf"
                                  << "none"
                                  << "gb2312-han.txt";
    QTest::newRow("list not UTF-8") << "counted.ttf"
                                    << "bad"
                                    << "big5-han.txt";
    QTest::newRow("list that can count nothing") << "counted.ttf"
                                                 << "idle"
                                                 << "gb2312-han.txt: holds no entry that can count";
  }
  void failed_count() {
    QFETCH(QString, name);
    QFETCH(QString, lists);
    QFETCH(QString, named_file);
    open(font_path("B.ttf"));
    forget_messages();
    if (lists != "good") {
      window_->set_list_dir(to_path(lists_dir(lists)));
    }

    const QString path = font_path(name);
    open(path);
    QCOMPARE(informed_, QStringList{box("Progress", "Loaded file: " + path)});
    QCOMPARE(warned_.size(), 1);
    // A list at fault is named as a list, with the folder it was looked for in.
    const QString folder = QDir::toNativeSeparators(lists_dir(lists));
    const QString why = lists == "good" ? p_.not_counted : p_.lists_not_read.arg(folder);
    QVERIFY2(warned_[0].startsWith(box(p_.error_title, why)) && warned_[0].contains(named_file),
             qPrintable(warned_[0]));
    QCOMPARE(name_shown(), p_.no_font);
    QCOMPARE(counts_shown(), expected(font_b_counts));

    window_->set_list_dir(to_path(lists_.path()));
    open(font_path("counted.ttf"));
    QCOMPARE(counts_shown(), expected(font_a_counts));
  }

  // Each of a row's three labels leads to its missing characters, by a
  // double-click or by its one menu entry, but only while the counts shown
  // are those of a font that was counted.
  void missing_offered_after_count() {
    const auto try_every_label = [this] {
      for (int offset : {-1, 0, 1}) {
        QLabel* label = row_label("gbk", offset);
        QTest::mouseDClick(label, Qt::LeftButton);
        QContextMenuEvent menu(QContextMenuEvent::Mouse, QPoint(1, 1),
                               label->mapToGlobal(QPoint(1, 1)));
        QApplication::sendEvent(label, &menu);
      }
    };
    try_every_label();
    QCOMPARE(menus_, QStringList{});
    QCOMPARE(missing_windows().size(), std::size_t{0});
    QCOMPARE(row_label("gbk", 0)->toolTip(), QString());

    open(font_path("B.ttf"));
    try_every_label();
    QCOMPARE(menus_, QStringList(3, p_.menu_entry));
    QCOMPARE(missing_windows().size(), std::size_t{6});
    QVERIFY(!row_label("gbk", 0)->toolTip().isEmpty());
    // Close goes for good.
    for (auto* window : missing_windows()) button(window, p_.close)->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(missing_windows().size(), std::size_t{0});

    open(font_path("broken.ttf"));
    try_every_label();
    QCOMPARE(menus_.size(), 3);
    QCOMPARE(missing_windows().size(), std::size_t{0});
    QCOMPARE(row_label("gbk", 0)->toolTip(), QString());
  }

  void missing_list_data() {
    QTest::addColumn<QString>("font");
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("missing");
    QTest::addColumn<int>("countable");
    QTest::addColumn<QString>("first");
    QTest::newRow("set") << "B.ttf"
                         << "gbk" << 2 << 3 << "U+4E01";
    QTest::newRow("gb18030") << "B.ttf"
                             << "gb18030" << 27578 << 27581 << "U+3402";
    QTest::newRow("block") << "B.ttf"
                           << "ext-a" << 6590 << 6592 << "U+3402";
    QTest::newRow("largest block") << "B.ttf"
                                   << "ext-b" << 42718 << 42718 << "U+20000";
    QTest::newRow("nothing missing") << "counted.ttf"
                                     << "gb2312" << 0 << 1 << "";
    // Font B maps U+3400, U+3401 and U+4E00 of level 1.
    QTest::newRow("level 1") << "B.ttf"
                             << "gb18030-2022-1" << 27567 << 27570 << "U+3402";
    QTest::newRow("level 3") << "B.ttf"
                             << "gb18030-2022-3" << 87884 << 87887 << "U+3402";
    QTest::newRow("later block") << "B.ttf"
                                 << "ext-j" << 4298 << 4298 << "U+323B0";
  }
  void missing_list() {
    QFETCH(QString, font);
    QFETCH(QString, key);
    QFETCH(int, missing);
    QFETCH(int, countable);
    QFETCH(QString, first);
    open(font_path(font));
    missing_window* window = open_missing(key.toStdString());
    QVERIFY(window);
    QVERIFY(window->isWindow() && !window->isModal());
    // A font that names no face is named by its file.
    QCOMPARE(window->windowTitle(), p_.missing_title.arg(p_.row_names.at(key.toStdString()), font,
                                                         QString::number(missing)));
    const QStringList texts = texts_in(window);
    QVERIFY2(texts.contains(p_.missing_summary.arg(missing).arg(countable)),
             qPrintable(texts.join('|')));
    QVERIFY(texts.contains(p_.copy) && texts.contains(p_.save) && texts.contains(p_.close));
    const auto* view = window->findChild<QListView*>();
    if (missing == 0) {
      QVERIFY(!view);
      QVERIFY(texts.contains(p_.nothing_missing));
    } else {
      QVERIFY(view);
      QCOMPARE(view->model()->rowCount(), missing);
      QCOMPARE(view->model()->index(0, 0).data(Qt::ToolTipRole).toString(), first);
      // The code point stands under each character, not in its tooltip alone.
      QCOMPARE(view->model()->index(0, 0).data(Qt::UserRole).toString(), first);
    }
    // One view draws the characters, never a widget each.
    QVERIFY(window->findChildren<QWidget*>().size() < 30);
  }

  void copy_takes_selection_or_all() {
    open(font_path("B.ttf"));
    missing_window* window = open_missing("gbk");
    QVERIFY(window);
    QStringList copied;
    window->seams().copy_text = [&](const QString& text) { copied << text; };
    button(window, p_.copy)->click();
    auto* view = window->findChild<QListView*>();
    view->selectionModel()->select(view->model()->index(1, 0), QItemSelectionModel::Select);
    button(window, p_.copy)->click();
    QCOMPARE(copied, (QStringList{"丁\n七\n", "七\n"}));
  }

  // Save writes what korvasto-cli --missing prints for the same font and lists.
  void save_matches_cli_data() {
    QTest::addColumn<QString>("key");
    QTest::newRow("set") << "gbk";
    QTest::newRow("gb18030") << "gb18030";
    QTest::newRow("block") << "compat";
  }
  void save_matches_cli() {
    QFETCH(QString, key);
    open(font_path("B.ttf"));
    missing_window* window = open_missing(key.toStdString());
    QVERIFY(window);
    const QString saved = fonts_.filePath(key + "-saved.txt");
    std::vector<file_request> asked;
    window->seams().choose_save_file = [&](const file_request& request) {
      asked.push_back(request);
      return saved;
    };
    window->seams().warn = [this](const QString& title, const QString& text) {
      warned_ << box(title, text);
    };
    button(window, p_.save)->click();
    QCOMPARE(asked.size(), std::size_t{1});
    QVERIFY2(asked[0].directory.endsWith("/B.ttf-" + key + "-missing.txt"),
             qPrintable(asked[0].directory));
    QCOMPARE(warned_, QStringList{});

    const auto cli =
        run_cli(fresh_directory("gui-save"), {"--lists", lists_.path().toStdString(), "--missing",
                                              key.toStdString(), font_path("B.ttf").toStdString()});
    QCOMPARE(cli.exit_code, 0);
    QVERIFY(!cli.out.empty());
    QVERIFY(read_text(to_path(saved)) == cli.out);
  }

  // The face's name titles the window and names the file Save… offers, with
  // nothing in it that could reorder the title or make a file name that some
  // system refuses.
  void missing_names_the_face_data() {
    QTest::addColumn<QString>("family");
    QTest::addColumn<QString>("title_face");
    QTest::addColumn<QString>("file");
    QTest::newRow("plain") << "Noto Serif CJK SC"
                           << "Noto Serif CJK SC Bold"
                           << "Noto-Serif-CJK-SC-Bold-gbk-missing.txt";
    QTest::newRow("controls") << QString::fromUtf8("A\u202E\tB/C:D")
                              << QString::fromUtf8("A\uFFFD\uFFFDB/C:D Bold")
                              << "A__B_C_D-Bold-gbk-missing.txt";
    QTest::newRow("leading dots") << "..  .x"
                                  << "..  .x Bold"
                                  << "x-Bold-gbk-missing.txt";
  }
  void missing_names_the_face() {
    QFETCH(QString, family);
    QFETCH(QString, title_face);
    QFETCH(QString, file);
    const QString path = font_path("named.ttf");
    write_file(to_path(path),
               font_with({{"cmap", cmap_table({{3, 1, format4({{0x4E00, 1}})}})},
                          {"name", name_table({{3, 1, 0x0409, 1, family.toStdU16String()},
                                               {3, 1, 0x0409, 2, u"Bold"}})}}));
    open(path);
    missing_window* window = open_missing("gbk");
    QVERIFY(window);
    QCOMPARE(window->windowTitle(),
             p_.missing_title.arg(p_.row_names.at("gbk"), title_face, QString::number(2)));
    std::vector<file_request> asked;
    window->seams().choose_save_file = [&](const file_request& request) {
      asked.push_back(request);
      return QString();
    };
    button(window, p_.save)->click();
    QCOMPARE(asked.size(), std::size_t{1});
    QCOMPARE(QFileInfo(asked[0].directory).fileName(), file);
  }

  void failed_save_is_reported() {
    open(font_path("B.ttf"));
    missing_window* window = open_missing("gbk");
    QVERIFY(window);
    const QString path = font_path("folder.ttf");  // a folder
    window->seams().choose_save_file = [&](const file_request&) { return path; };
    window->seams().warn = [this](const QString& title, const QString& text) {
      warned_ << box(title, text);
    };
    button(window, p_.save)->click();
    QCOMPARE(warned_.size(), 1);
    QVERIFY2(warned_[0].startsWith(box(p_.error_title, "")) && warned_[0].contains(path),
             qPrintable(warned_[0]));
  }

  // The answer is that of the font counted, whatever became of its file, and
  // a later count leaves a window already open as it was.
  void missing_of_the_counted_font() {
    const QString gone = font_path("gone.ttf");
    write_file(to_path(gone), font_b());
    open(gone);
    std::filesystem::remove(to_path(gone));
    missing_window* window = open_missing("gbk");
    QVERIFY(window);
    const QString title = window->windowTitle();
    QCOMPARE(window->findChild<QListView*>()->model()->rowCount(), 2);

    open(font_path("counted.ttf"));
    QCOMPARE(window->windowTitle(), title);
    QCOMPARE(window->findChild<QListView*>()->model()->rowCount(), 2);
  }

  // A dropped file goes the way of a chosen one, without the dialog; what
  // is not one local file is refused and changes nothing.
  void drop_data() {
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QString>("outcome");
    QTest::newRow("one font") << QStringList{"B.ttf"} << "counted";
    QTest::newRow("refused name") << QStringList{"A.ttc"} << "refused name";
    QTest::newRow("broken font") << QStringList{"broken.ttf"} << "failed";
    QTest::newRow("two fonts") << QStringList{"B.ttf", "counted.ttf"} << "refused drop";
    QTest::newRow("not a local file") << QStringList{"sftp://server/B.ttf"} << "refused drop";
    QTest::newRow("no file") << QStringList{} << "refused drop";
  }
  void drop() {
    QFETCH(QStringList, names);
    QFETCH(QString, outcome);
    open(font_path("counted.ttf"));
    forget_messages();
    QMimeData data;
    QList<QUrl> urls;
    for (const QString& name : names) {
      urls << (name.contains(':') ? QUrl(name) : QUrl::fromLocalFile(font_path(name)));
    }
    if (urls.isEmpty()) {
      data.setText("B.ttf");
    } else {
      data.setUrls(urls);
    }
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton,
                          Qt::NoModifier);
    QApplication::sendEvent(window_.get(), &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton,
                    Qt::NoModifier);
    QApplication::sendEvent(window_.get(), &drop);
    QCOMPARE(drop.dropAction(), Qt::CopyAction);
    QCoreApplication::processEvents();

    QCOMPARE(requests_.size(), std::size_t{0});
    if (outcome == "counted") {
      QCOMPARE(informed_, QStringList{box("Progress", "Loaded file: " + font_path("B.ttf"))});
      QCOMPARE(warned_, QStringList{});
      QCOMPARE(name_shown(), p_.name_prefix + "B.ttf");
      QCOMPARE(counts_shown(), expected(font_b_counts));
      return;
    }
    QCOMPARE(counts_shown(), expected(font_a_counts));
    QCOMPARE(warned_.size(), 1);
    if (outcome == "failed") {
      QVERIFY(warned_[0].startsWith(box(p_.error_title, p_.not_counted)));
      QCOMPARE(name_shown(), p_.no_font);
      return;
    }
    QCOMPARE(warned_, QStringList{box(p_.error_title, p_.not_a_font)});
    QCOMPARE(informed_, QStringList{});
    QCOMPARE(name_shown(), outcome == "refused name" ? p_.no_font : p_.name_prefix + "counted.ttf");
  }

 private:
  QString lists_dir(const QString& kind) const {
    if (kind == "none") return no_lists_.path();
    if (kind == "bad") return bad_lists_.path();
    if (kind == "idle") return idle_lists_.path();
    return lists_.path();
  }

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

  // The name (-1), count (0) or size (1) label of a set or block row.
  QLabel* row_label(const std::string& key, int offset) {
    // Laid out, so that a click lands on the label it is meant for.
    window_->show();
    if (!QTest::qWaitForWindowExposed(window_.get())) qWarning("the window is not shown");
    const QPoint cell = p_.count_cells.at(key);
    return qobject_cast<QLabel*>(grid().itemAtPosition(cell.y(), cell.x() + offset)->widget());
  }

  std::vector<missing_window*> missing_windows() const {
    std::vector<missing_window*> windows;
    for (QObject* child : window_->children()) {
      if (auto* window = dynamic_cast<missing_window*>(child)) windows.push_back(window);
    }
    return windows;
  }

  // Double-clicks the row's count and returns the one window that opens.
  missing_window* open_missing(const std::string& key) {
    const auto before = missing_windows().size();
    QTest::mouseDClick(row_label(key, 0), Qt::LeftButton);
    const auto windows = missing_windows();
    return windows.size() == before + 1 ? windows.back() : nullptr;
  }

  static QStringList texts_in(const QWidget* window) {
    QStringList texts;
    for (const auto* widget : window->findChildren<QWidget*>()) {
      if (qobject_cast<const QLabel*>(widget) || qobject_cast<const QAbstractButton*>(widget)) {
        texts << text_of(widget);
      }
    }
    return texts;
  }

  static QPushButton* button(const QWidget* window, const QString& text) {
    for (auto* push : window->findChildren<QPushButton*>()) {
      if (push->text() == text) return push;
    }
    return nullptr;
  }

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
  // Outside ASCII, so that every font opened shows the path reaching the core
  // whole (on Windows, not through the ANSI code page).
  QTemporaryDir fonts_{QDir::tempPath() + u"/korvasto-字体-XXXXXX"_qs};
  QTemporaryDir lists_;
  QTemporaryDir no_lists_;
  QTemporaryDir bad_lists_;
  QTemporaryDir idle_lists_;  // gb2312-han.txt holds nothing that can count
  std::unique_ptr<count_window> window_;
  QString answer_;
  std::vector<file_request> requests_;
  QStringList informed_;
  QStringList warned_;
  QStringList menus_;  // the entries of every pop-up menu shown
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
