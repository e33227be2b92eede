#include <QTest>

#include "gui-common/path_rules.h"

class path_leaf_test : public QObject {
  Q_OBJECT

 private slots:
  void leaf_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("leaf");
    QTest::newRow("windows") << R"(C:\fonts\A.ttf)"
                             << "A.ttf";
    QTest::newRow("posix") << "/home/u/A.otf"
                           << "A.otf";
    QTest::newRow("mixed separators") << R"(C:\fonts/sub\A.ttf)"
                                      << "A.ttf";
    QTest::newRow("drive only") << "C:A.ttf"
                                << "A.ttf";
    QTest::newRow("bare name") << "A.ttf"
                               << "A.ttf";
    QTest::newRow("colon not after a drive letter") << "font:A.ttf"
                                                    << "font:A.ttf";
    QTest::newRow("non-ASCII") << "/home/u/字体/宋体.ttf"
                               << "宋体.ttf";
  }
  void leaf() {
    QFETCH(QString, path);
    QFETCH(QString, leaf);
    QCOMPARE(korvasto::path_leaf(path), leaf);
  }
};

QTEST_APPLESS_MAIN(path_leaf_test)
#include "path_leaf_test.moc"
