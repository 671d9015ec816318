#include "ui/floating_memo.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollBar>
#include <QtTest>

#include "ui_tests.h"
#include "util/resources.h"

namespace quorvel::testing {
namespace {

bool HasUbuntuMono() { return QFontDatabase::families().contains("Ubuntu Mono"); }

QString ExpectedFamily() {
  return HasUbuntuMono() ? QString("Ubuntu Mono")
                         : QFontDatabase::systemFont(QFontDatabase::FixedFont).family();
}

// Scrolls `memo` from top to bottom, so that every line has been laid out
// (the control lays out only what it shows); whether a line ran past the
// right edge then shows in the horizontal scroll bar.
void ScrollThrough(QPlainTextEdit* memo) {
  QScrollBar* down = memo->verticalScrollBar();
  for (int value = 0;; value += std::max(1, down->pageStep())) {
    down->setValue(std::min(value, down->maximum()));
    memo->viewport()->repaint();
    QCoreApplication::processEvents();
    if (value >= down->maximum()) {
      break;
    }
  }
}

// The widest line of `text` in `font`, as the text control lays it out.
qreal WidestLine(const QString& text, const QFont& font) {
  qreal widest = 0;
  for (const QString& line : text.split('\n')) {
    widest = std::max(widest, QFontMetricsF(font).horizontalAdvance(line));
  }
  return widest;
}

class FloatingMemoTest : public QObject {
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
                                      QCOMPARE(memo->font().family(), ExpectedFamily());
                                      window->close();
                                    });
    QVERIFY(opened);
    QCOMPARE(shown, QString("quorvel\n\nUsage:\n  quorvel PAGE\n\n\n[Esc to close this window]"));
  }

  // The largest size up to 18 that fits, the smallest tried when none does;
  // "Ubuntu Mono", which the help texts are written for, always at 18.
  void UsesTheLargestMonospacedFontThatFits_data() {
    QTest::addColumn<int>("fitting");  // the largest size that fits
    QTest::addColumn<int>("size");
    QTest::newRow("18 fits") << 18 << 18;
    QTest::newRow("up to 15 fits") << 15 << (HasUbuntuMono() ? 18 : 15);
    QTest::newRow("nothing fits") << 0 << (HasUbuntuMono() ? 18 : kFloatingMemoSmallestFontSize);
  }
  void UsesTheLargestMonospacedFontThatFits() {
    QFETCH(int, fitting);
    QFETCH(int, size);
    std::vector<int> tried;
    const QFont font = FloatingMemoFont([&](const QFont& candidate) {
      tried.push_back(candidate.pointSize());
      return candidate.pointSize() <= fitting;
    });
    QCOMPARE(font.pointSize(), size);
    QCOMPARE(font.family(), ExpectedFamily());
    if (!HasUbuntuMono()) {
      // From 18 down to the first that fits, or to the smallest.
      std::vector<int> expected;
      for (int tries = 18; tries >= std::max(fitting, kFloatingMemoSmallestFontSize); --tries) {
        expected.push_back(tries);
      }
      QCOMPARE(tried, expected);
    }
  }

  // Every line of each help text shows whole: no horizontal scroll bar, at
  // the largest size at which that holds. The texts are written within 76
  // characters.
  void HelpTextsFitTheWindow_data() {
    QTest::addColumn<QString>("resource");
    QTest::newRow("general help") << "HELP-TEXT";
    QTest::newRow("templates help") << "HELP-TEXT-TEMPLATES";
  }
  void HelpTextsFitTheWindow() {
    QFETCH(QString, resource);
    TextLines lines;
    QVERIFY(LoadResourceLines(resource.toStdString(), lines));
    for (const std::string& line : lines) {
      QVERIFY2(QString::fromStdString(line).size() <= 76, line.c_str());
    }
    if (HasUbuntuMono()) {
      QSKIP("Ubuntu Mono is used at 18 points as written, fitting or not");
    }
    // Measured in the open window, which is closed before anything is
    // asserted: a failed assertion must not leave it waiting.
    QFont font;
    int side_scroll = -1;
    bool side_bar_shown = true;
    qreal widest = 0;
    qreal room = 0;
    int side_scroll_one_larger = -1;
    const bool opened =
        AnswerModal([&] { ShowFloatingMemo(HelpTextItems("quorvel", lines)); },
                    [&](QWidget* window) {
                      auto* memo = window->findChild<QPlainTextEdit*>("Memo");
                      font = memo->font();
                      ScrollThrough(memo);
                      side_scroll = memo->horizontalScrollBar()->maximum();
                      side_bar_shown = memo->horizontalScrollBar()->isVisible();
                      widest = WidestLine(memo->toPlainText(), font);
                      room = memo->viewport()->width() - 2 * memo->document()->documentMargin();
                      QFont larger = font;
                      larger.setPointSize(font.pointSize() + 1);
                      memo->setFont(larger);
                      ScrollThrough(memo);
                      side_scroll_one_larger = memo->horizontalScrollBar()->maximum();
                      window->close();
                    });
    QVERIFY(opened);
    QCOMPARE(side_scroll, 0);
    QVERIFY(!side_bar_shown);
    QVERIFY2(widest <= room, qPrintable(QString("%1 > %2").arg(widest).arg(room)));
    QVERIFY(font.pointSize() <= kFloatingMemoFontSize);
    if (font.pointSize() < kFloatingMemoFontSize) {
      // One point larger, some line runs past the edge.
      QVERIFY(side_scroll_one_larger > 0);
    }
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
  FloatingMemoTest test;
  return QTest::qExec(&test, argc, argv);
}

}  // namespace quorvel::testing

#include "floating_memo_test.moc"
