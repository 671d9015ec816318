/*
 * Checks how text is wrapped and cut to a width, how a label maps a point back to a caption line,
 * and how it answers clicks and paints its panel. Slots ending in `_data` fill a table, and QtTest
 * runs the slot of the same name once for each row, which fetches its columns by name. Text sizes
 * are worked out from the metrics of the system's fixed-pitch font, so the tables can count
 * characters whatever that font's size is.
 */
#include "ui/rounded_label.h"

#include <QFontDatabase>
#include <QSignalSpy>
#include <QtTest>

#include "ui_tests.h"

namespace quorvel::testing {
namespace {

class RoundedLabelTest : public QObject {
  Q_OBJECT

 private slots:
  // Widths are counted in characters of a fixed-pitch font.
  void WrapsAndCutsText_data() {
    // A `max_lines` of 0 sets no limit: the rows that pass it keep all their text, however many
    // lines it takes.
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
    // The limit equals the two lines expected, so a final line break counted as a third line would
    // show up as an ellipsis after "b".
    QTest::newRow("final line breaks add nothing") << "a\nb\n" << 10 << 2 << QStringList{"a", "b"};
    QTest::newRow("empty") << "" << 10 << 1 << QStringList{""};
    // The ellipsis takes up one of the columns: nine characters of the path and the sign make ten.
    QTest::newRow("long path cut on one line")
        << "/home/user/results.html" << 10 << 1 << QStringList{"/home/use\u2026"};
    // "b.html" would fit whole; the ellipsis stands for the line after it.
    QTest::newRow("later lines left out")
        << "a.html\nb.html\nc.html" << 10 << 2 << QStringList{"a.html", "b.html\u2026"};
    // The last line allowed is filled up to the width instead of ending at a blank: without a
    // limit it would be "one two", here it takes the "t" of "three" too.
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

  // Each row of text belongs to its caption line, a wrapped line's rows
  // included; the spacing above and below the text belongs to none.
  void FindsTheCaptionLineOfEachRow_data() {
    QTest::addColumn<QString>("caption");
    QTest::addColumn<bool>("ellipsis");
    // The top spacing, the six rows, the bottom spacing; -1 for no text.
    QTest::addColumn<QList<int>>("rows");
    QTest::newRow("one row per line")
        << "a.html\nb.docx" << false << QList<int>{-1, 0, 1, -1, -1, -1, -1, -1};
    // At eight characters a row the middle line wraps to "no docx", "was made" and "here", so
    // three rows answer 1 and "c.html" moves down to the fifth.
    QTest::newRow("a wrapped line") << "a.html\nno docx was made here\nc.html" << false
                                    << QList<int>{-1, 0, 1, 1, 1, 2, -1, -1};
    // Eight lines for six rows: the last row shown still answers with its own line, 5.
    QTest::newRow("cut with an ellipsis")
        << "a\nb\nc\nd\ne\nf\ng\nh" << true << QList<int>{-1, 0, 1, 2, 3, 4, 5, -1};
  }
  void FindsTheCaptionLineOfEachRow() {
    QFETCH(QString, caption);
    QFETCH(bool, ellipsis);
    QFETCH(QList<int>, rows);
    RoundedLabel label;
    label.setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    const QFontMetrics metrics(label.font());
    const int line = metrics.lineSpacing();
    // Room for 8 characters a row and 6 rows, between 10 pixels of spacing.
    label.SetSpacing(QMargins(10, 10, 10, 10));
    // The 20 added to each side makes up for the two 10-pixel margins, which leaves exactly the
    // text's room inside.
    label.resize(metrics.horizontalAdvance("xxxxxxxx") + metrics.averageCharWidth() / 2 + 20,
                 6 * line + 20);
    label.SetEllipsis(ellipsis);
    label.SetCaption(caption);
    const int x = label.width() / 2;
    QList<int> found{label.ParagraphAt(QPoint(x, 5))};
    for (int row = 0; row < 6; ++row) {
      // Aims at the middle of each row, so that rounding at a row's edge cannot pick its
      // neighbour.
      found.append(label.ParagraphAt(QPoint(x, 10 + row * line + line / 2)));
    }
    found.append(label.ParagraphAt(QPoint(x, label.height() - 5)));
    QCOMPARE(found, rows);
    // The height is that of the first row, which has text, so only the x left of the label can
    // give -1.
    QCOMPARE(label.ParagraphAt(QPoint(-1, 10 + line / 2)), -1);
  }

  void ClicksWithTheLeftButtonOnly() {
    RoundedLabel label;
    label.resize(200, 50);
    label.show();
    QSignalSpy clicked(&label, &RoundedLabel::clicked);
    // The right click comes first, so the single click counted at the end can only be the left
    // one's.
    QTest::mouseClick(&label, Qt::RightButton);
    QCOMPARE(clicked.count(), 0);
    QTest::mouseClick(&label, Qt::LeftButton);
    QCOMPARE(clicked.count(), 1);
  }

  // White at 200 of 255 over what lies beneath; the chosen corners square.
  void DrawsATranslucentPanelWithSquareCorners_data() {
    QTest::addColumn<RoundedLabel::SquareCorners>("corners");
    QTest::addColumn<bool>("top_left_drawn");
    QTest::addColumn<bool>("bottom_left_drawn");
    QTest::newRow("all round") << RoundedLabel::SquareCorners::kNone << false << false;
    QTest::newRow("square top") << RoundedLabel::SquareCorners::kTop << true << false;
    QTest::newRow("square bottom") << RoundedLabel::SquareCorners::kBottom << false << true;
  }
  void DrawsATranslucentPanelWithSquareCorners() {
    QFETCH(RoundedLabel::SquareCorners, corners);
    QFETCH(bool, top_left_drawn);
    QFETCH(bool, bottom_left_drawn);
    RoundedLabel label;
    label.resize(200, 60);
    label.SetSquareCorners(corners);
    QImage image(label.size(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    // Only DrawChildren is passed, without DrawWindowBackground: a window background beneath the
    // panel would hide its translucency and fill the round corners.
    label.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    QCOMPARE(image.pixelColor(100, 30), QColor(255, 255, 255, 200));
    // One pixel in from both edges lies outside a rounded corner, so any alpha there means that
    // the corner was drawn square.
    QCOMPARE(image.pixelColor(1, 1).alpha() > 0, top_left_drawn);
    QCOMPARE(image.pixelColor(1, 58).alpha() > 0, bottom_left_drawn);
  }
};

}  // namespace

int RunRoundedLabelTests(int argc, char** argv) {
  RoundedLabelTest test;
  return QTest::qExec(&test, argc, argv);
}

}  // namespace quorvel::testing

#include "rounded_label_test.moc"
