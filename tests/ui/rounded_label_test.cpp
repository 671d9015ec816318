#include "ui/rounded_label.h"

#include <QFontDatabase>
#include <QSignalSpy>
#include <QtTest>

#include "ui_tests.h"

namespace quorvel::testing {
namespace {

class TRoundedLabelTest : public QObject {
  Q_OBJECT

 private slots:
  // Widths are counted in characters of a fixed-pitch font.
  void WrapsAndCutsText_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("columns");
    QTest::addColumn<int>("max_lines");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("fits") << "short" << 10 << 0 << QStringList{"short"};
    QTest::newRow("wraps at blanks")
        << "one two three four" << 10 << 0 << QStringList{"one two", "three four"};
    QTest::newRow("breaks a long word anywhere")
        << "abcdefghijklmno" << 10 << 0 << QStringList{"abcdefghij", "klmno"};
    QTest::newRow("line breaks") << "a\n\nb" << 10 << 0 << QStringList{"a", "", "b"};
    QTest::newRow("final line breaks add nothing") << "a\nb\n" << 10 << 2 << QStringList{"a", "b"};
    QTest::newRow("empty") << "" << 10 << 1 << QStringList{""};
    QTest::newRow("long path cut on one line")
        << "/home/user/results.html" << 10 << 1 << QStringList{"/home/use\u2026"};
    QTest::newRow("later lines left out")
        << "a.html\nb.html\nc.html" << 10 << 2 << QStringList{"a.html", "b.html\u2026"};
    QTest::newRow("wrapped rest left out")
        << "one two three four" << 10 << 1 << QStringList{"one two t\u2026"};
  }
  void WrapsAndCutsText() {
    QFETCH(QString, text);
    QFETCH(int, columns);
    QFETCH(int, max_lines);
    QFETCH(QStringList, lines);
    const QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // Half a character to spare, for advances that are not whole pixels.
    const QFontMetrics metrics(font);
    const int width =
        metrics.horizontalAdvance(QString(columns, 'x')) + metrics.averageCharWidth() / 2;
    QCOMPARE(WrapText(text, font, width, max_lines), lines);
  }

  void ClicksWithTheLeftButtonOnly() {
    TRoundedLabel label;
    label.resize(200, 50);
    label.show();
    QSignalSpy clicked(&label, &TRoundedLabel::clicked);
    QTest::mouseClick(&label, Qt::RightButton);
    QCOMPARE(clicked.count(), 0);
    QTest::mouseClick(&label, Qt::LeftButton);
    QCOMPARE(clicked.count(), 1);
  }

  // White at 200 of 255 over what lies beneath; the chosen corners square.
  void DrawsATranslucentPanelWithSquareCorners_data() {
    QTest::addColumn<TRoundedLabel::TSquareCorners>("corners");
    QTest::addColumn<bool>("top_left_drawn");
    QTest::addColumn<bool>("bottom_left_drawn");
    QTest::newRow("all round") << TRoundedLabel::TSquareCorners::kNone << false << false;
    QTest::newRow("square top") << TRoundedLabel::TSquareCorners::kTop << true << false;
    QTest::newRow("square bottom") << TRoundedLabel::TSquareCorners::kBottom << false << true;
  }
  void DrawsATranslucentPanelWithSquareCorners() {
    QFETCH(TRoundedLabel::TSquareCorners, corners);
    QFETCH(bool, top_left_drawn);
    QFETCH(bool, bottom_left_drawn);
    TRoundedLabel label;
    label.resize(200, 60);
    label.SetSquareCorners(corners);
    QImage image(label.size(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    label.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    QCOMPARE(image.pixelColor(100, 30), QColor(255, 255, 255, 200));
    QCOMPARE(image.pixelColor(1, 1).alpha() > 0, top_left_drawn);
    QCOMPARE(image.pixelColor(1, 58).alpha() > 0, bottom_left_drawn);
  }
};

}  // namespace

int RunRoundedLabelTests(int argc, char** argv) {
  TRoundedLabelTest test;
  return QTest::qExec(&test, argc, argv);
}

}  // namespace quorvel::testing

#include "rounded_label_test.moc"
