#include "ui/floating_memo.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QScreen>
#include <QtTest>

#include "ui_tests.h"

namespace quorvel::testing {
namespace {

class TFloatingMemoTest : public QObject {
  Q_OBJECT

 private slots:
  void FitsTheScreen_data() {
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<QSize>("window");
    QTest::newRow("1280 x 720") << QSize(1280, 720) << QSize(1024, 720);
    QTest::newRow("1920 x 1080") << QSize(1920, 1080) << QSize(1024, 768);
    QTest::newRow("800 x 600") << QSize(800, 600) << QSize(800, 600);
    QTest::newRow("exactly 1024 x 768") << QSize(1024, 768) << QSize(1024, 768);
  }
  void FitsTheScreen() {
    QFETCH(QSize, screen);
    QFETCH(QSize, window);
    QCOMPARE(FloatingMemoSize(screen), window);
  }

  void OpensCentredOnTheScreen() {
    TfrmFloatingMemo form;
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    QCOMPARE(form.size(), FloatingMemoSize(screen.size()));
    QCOMPARE(form.geometry().center(), screen.center());
    QCOMPARE(form.windowFlags() & Qt::FramelessWindowHint, Qt::FramelessWindowHint);
    QCOMPARE(form.toolTip(), QString("Hit ESC to close"));
  }

  void ComposesTheHelpText() {
    const TextLines items = HelpTextItems("quorvel", {"Usage:", "  quorvel PAGE"});
    QCOMPARE(items,
             (TextLines{"quorvel\n", "Usage:\n  quorvel PAGE\n", "\n[Esc to close this window]"}));
    QString shown;
    const bool opened = AnswerModal([&] { ShowFloatingMemo(items); },
                                    [&](QWidget* window) {
                                      auto* memo = window->findChild<QPlainTextEdit*>("Memo");
                                      shown = memo->toPlainText();
                                      QCOMPARE(memo->font(), FloatingMemoFont());
                                      window->close();
                                    });
    QVERIFY(opened);
    QCOMPARE(shown, QString("quorvel\n\nUsage:\n  quorvel PAGE\n\n\n[Esc to close this window]"));
  }

  void UsesALargeMonospacedFont() {
    const QFont font = FloatingMemoFont();
    QCOMPARE(font.pointSize(), 18);
    const QString expected = QFontDatabase::families().contains("Ubuntu Mono")
                                 ? QString("Ubuntu Mono")
                                 : QFontDatabase::systemFont(QFontDatabase::FixedFont).family();
    QCOMPARE(font.family(), expected);
  }

  // Esc, from the text or the window, and a double click close the window;
  // Enter goes into the text.
  void ClosesOnEscOrDoubleClick_data() {
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("closes");
    QTest::newRow("Esc in the text") << "esc memo" << true;
    QTest::newRow("Esc on the window") << "esc form" << true;
    QTest::newRow("double click on the text") << "dblclick memo" << true;
    QTest::newRow("double click on the margin") << "dblclick form" << true;
    QTest::newRow("Enter") << "enter memo" << false;
    QTest::newRow("a letter") << "x memo" << false;
  }
  void ClosesOnEscOrDoubleClick() {
    QFETCH(QString, action);
    QFETCH(bool, closes);
    TfrmFloatingMemo form;
    form.Memo()->setPlainText("text");
    form.show();
    QWidget* target = action.endsWith("memo") ? form.Memo()->viewport() : &form;
    if (action.startsWith("esc")) {
      QTest::keyClick(action.endsWith("memo") ? form.Memo() : static_cast<QWidget*>(&form),
                      Qt::Key_Escape);
    } else if (action.startsWith("dblclick")) {
      QTest::mouseDClick(target, Qt::LeftButton, {}, QPoint(5, 5));
    } else if (action.startsWith("enter")) {
      QTest::keyClick(form.Memo(), Qt::Key_Return);
      QCOMPARE(form.Memo()->toPlainText(), QString("\ntext"));
    } else {
      QTest::keyClick(form.Memo(), Qt::Key_X);
    }
    QCOMPARE(form.isVisible(), !closes);
  }
};

}  // namespace

int RunFloatingMemoTests(int argc, char** argv) {
  TFloatingMemoTest test;
  return QTest::qExec(&test, argc, argv);
}

}  // namespace quorvel::testing

#include "floating_memo_test.moc"
