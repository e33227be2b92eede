// korvasto-zh's dialogs and boxes carry Qt's own texts in Chinese.
#include "korvasto-zh/qt_chinese.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTranslator>

class qt_chinese_test : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    QVERIFY2(korvasto::load_qt_chinese(translator_), "Qt's Chinese translation is not found");
    QVERIFY(QApplication::installTranslator(&translator_));
  }

  // The widgets of Qt's own file dialog, which korvasto-zh shows where the
  // system has no dialog of its own.
  void file_dialog() {
    QFileDialog dialog(nullptr, QStringLiteral("Choose font file"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    const auto text = [&](const char* name) {
      const auto* label = dialog.findChild<QLabel*>(name);
      return label ? label->text() : QStringLiteral("(no %1)").arg(name);
    };
    QCOMPARE(text("lookInLabel"), QStringLiteral("查找范围："));
    QCOMPARE(text("fileNameLabel"), QStringLiteral("文件名称(&N)："));
    QCOMPARE(text("fileTypeLabel"), QStringLiteral("文件类型："));
    const auto* buttons = dialog.findChild<QDialogButtonBox*>("buttonBox");
    QVERIFY(buttons);
    QCOMPARE(buttons->button(QDialogButtonBox::Open)->text(), QStringLiteral("打开(&O)"));
    QCOMPARE(buttons->button(QDialogButtonBox::Cancel)->text(), QStringLiteral("取消"));
    // The title stays the program's own.
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Choose font file"));
  }

  void message_box() {
    QMessageBox box(QMessageBox::Warning, QStringLiteral("错误"),
                    QStringLiteral("这不是一个标准字体档。"), QMessageBox::Ok);
    QCOMPARE(box.button(QMessageBox::Ok)->text(), QStringLiteral("确定"));
  }

  void cleanupTestCase() { QApplication::removeTranslator(&translator_); }

 private:
  QTranslator translator_;
};

QTEST_MAIN(qt_chinese_test)
#include "qt_chinese_test.moc"
