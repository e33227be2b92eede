// The windows' saved file names against the table of names the HTML
// report's test reads too: one rule for both.
#include "gui-common/saved_file_name.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

class saved_file_name_test : public QObject {
  Q_OBJECT

 private slots:
  void names_data() {
    QTest::addColumn<QString>("face");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("name");
    QFile file(QStringLiteral(KORVASTO_SAVED_FILE_NAMES));
    QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
    QJsonParseError error;
    const auto table = QJsonDocument::fromJson(file.readAll(), &error);
    QVERIFY2(error.error == QJsonParseError::NoError, qPrintable(error.errorString()));
    for (const auto& entry : table.array()) {
      const auto row = entry.toObject();
      QTest::newRow(row["case"].toString().toUtf8().constData())
          << row["face"].toString() << row["key"].toString() << row["name"].toString();
    }
  }
  void names() {
    QFETCH(QString, face);
    QFETCH(QString, key);
    QFETCH(QString, name);
    QCOMPARE(korvasto::saved_file_name(face, key), name);
  }

  // A lone surrogate (which the table's JSON cannot carry to both readers
  // alike) is refused as the other code points that are no characters.
  void lone_surrogate() {
    const QString face = QStringLiteral("A") + QChar(0xD800) + QStringLiteral("B");
    QCOMPARE(korvasto::file_name_part(face), QStringLiteral("A_B"));
  }
};

QTEST_APPLESS_MAIN(saved_file_name_test)
#include "saved_file_name_test.moc"
