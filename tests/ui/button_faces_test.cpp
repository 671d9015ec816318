/*
 * Looks up a button's SVG drawing in lists of "key=drawing" lines, first in a small hand-made list
 * and then in the BUTTON-SVG resource. The resource is checked for the order of its lines, and
 * then its faces are rendered to a small image whose pixels are compared with the expected
 * colours. Tables come from the _data slots, which Qt Test runs before the slot of the same name.
 * RunButtonFacesTests runs the class, and the .moc include at the end is needed because the
 * Q_OBJECT class is declared in a .cpp file.
 */
#include "ui/button_faces.h"

#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <QtTest>

#include "ui_tests.h"
#include "util/resources.h"

namespace quorvel::testing {
namespace {

class ButtonFacesTest : public QObject {
  Q_OBJECT

 private slots:
  void FindsFirstEntryIgnoringCase_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("face");
    QTest::newRow("exact key") << "ok"
                               << "<svg>green</svg>";
    QTest::newRow("capitals serve lower case") << "OK"
                                               << "<svg>green</svg>";
    // Both parts are awkward here: the key holds a blank and the drawing holds a second "=". The
    // line must be split at its first "=", which gives "<svg>grey=x</svg>" and not "x</svg>".
    QTest::newRow("key with a blank") << "quit inactive"
                                      << "<svg>grey=x</svg>";
    QTest::newRow("first of two entries") << "info"
                                          << "<svg>first</svg>";
    // The list line has no "=", so even its exact text as a key finds nothing. A miss comes back
    // as an empty string.
    QTest::newRow("comment line never matches") << "--OK BUTTON--"
                                                << "";
    QTest::newRow("unknown key") << "help"
                                 << "";
    QTest::newRow("empty key matches an entry without key") << ""
                                                            << "<svg>nameless</svg>";
  }
  void FindsFirstEntryIgnoringCase() {
    QFETCH(QString, key);
    QFETCH(QString, face);
    const TextLines faces = {"--OK BUTTON--",         "Ok=<svg>green</svg>",
                             "ok=<svg>second</svg>",  "QUIT Inactive=<svg>grey=x</svg>",
                             "info=<svg>first</svg>", "INFO=<svg>second</svg>",
                             "=<svg>nameless</svg>"};
    QCOMPARE(QString::fromStdString(FindButtonFace(faces, key.toStdString())), face);
  }

  void ResourceListsEightFacesAfterTheirComments() {
    TextLines lines;
    QVERIFY(LoadResourceLines("BUTTON-SVG", lines));
    QStringList order;
    for (const std::string& line : lines) {
      const auto equals = line.find('=');
      // A line without "=" is kept whole, so that the comment lines take part in the order. Of an
      // entry only the key stays: "ok=<svg ..." becomes "ok".
      order << QString::fromStdString(equals == std::string::npos ? line : line.substr(0, equals));
    }
    const QStringList expected = {"--SVG ICONS-BOOTSTRAP STYLE--",
                                  "--OK BUTTON--",
                                  "ok",
                                  "ok inactive",
                                  "--INFO BUTTON--",
                                  "info",
                                  "info inactive",
                                  "--HELP BUTTON--",
                                  "help",
                                  "help inactive",
                                  "--QUIT BUTTON--",
                                  "quit",
                                  "quit inactive"};
    QCOMPARE(order, expected);
  }

  // Every face draws a rounded square in its colour with the glyph cut out
  // (white); inactive faces are the same drawing in grey.
  void FacesDrawTheirColourAroundAWhiteGlyph_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<QColor>("colour");
    QTest::newRow("ok") << "ok" << QColor("#008000");
    // Qt reads "#555" as #555555, and name() gives the long form for both sides of the comparison
    // below.
    QTest::newRow("ok inactive") << "ok inactive" << QColor("#555");
    QTest::newRow("info") << "info" << QColor("#00008B");
    QTest::newRow("info inactive") << "info inactive" << QColor("#555");
    QTest::newRow("help") << "help" << QColor("#800080");
    QTest::newRow("help inactive") << "help inactive" << QColor("#555");
    QTest::newRow("quit") << "quit" << QColor("#B22222");
    QTest::newRow("quit inactive") << "quit inactive" << QColor("#555");
  }
  void FacesDrawTheirColourAroundAWhiteGlyph() {
    QFETCH(QString, key);
    QFETCH(QColor, colour);
    TextLines lines;
    QVERIFY(LoadResourceLines("BUTTON-SVG", lines));
    const std::string face = FindButtonFace(lines, key.toStdString());
    QVERIFY(face.starts_with("<svg "));
    for (const char* attribute :
         {R"(width="1em")", R"(height="1em")", R"(preserveAspectRatio="xMidYMid meet")",
          R"(viewBox="0 0 16 16")", R"(fill-rule="evenodd")"}) {
      QVERIFY2(face.find(attribute) != std::string::npos, attribute);
    }

    QSvgRenderer renderer(QByteArray::fromStdString(face));
    QVERIFY(renderer.isValid());
    QImage image(64, 64, QImage::Format_ARGB32);
    // A new QImage has undefined pixels. The corner check needs them transparent before anything
    // is drawn.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    // The 16 x 16 view box fills 64 x 64 pixels, so one drawing unit is 4 pixels. Pixel (32, 3)
    // thus lies at about (8.1, 0.9) in the drawing.
    renderer.render(&painter, QRectF(0, 0, 64, 64));
    painter.end();

    // Beside the glyph, near the top edge: the face's colour.
    QCOMPARE(image.pixelColor(32, 3).name(), colour.name());
    // The outermost corner pixel lies outside the rounded square.
    QCOMPARE(image.pixelColor(0, 0).alpha(), 0);
    // Only the middle 32 x 32 pixels are counted, and only pure opaque white. Blended edge pixels
    // do not count, and a glyph left as a transparent hole would give 0.
    int white = 0;
    for (int y = 16; y < 48; ++y) {
      for (int x = 16; x < 48; ++x) {
        white += image.pixelColor(x, y) == QColor(Qt::white) ? 1 : 0;
      }
    }
    QVERIFY2(white > 60, qPrintable(QString("white pixels: %1").arg(white)));
  }
};

}  // namespace

int RunButtonFacesTests(int argc, char** argv) {
  ButtonFacesTest test;
  return QTest::qExec(&test, argc, argv);
}

}  // namespace quorvel::testing

#include "button_faces_test.moc"
