/*
 * Plays pointer events on an SvgButton and checks which face it shows, what it paints and which
 * signals it sends. A face is an SVG text kept in a slot for each button state, and the tests
 * compare these texts to tell which one is shown. Events are sent straight to the widget, so no
 * real pointer has to move, and each test builds a button of its own.
 */
#include "ui/svg_button.h"

#include <QEnterEvent>
#include <QSignalSpy>
#include <QtTest>
#include <map>

#include "ui_tests.h"

namespace quorvel::testing {
namespace {

using ButtonState = SvgButton::ButtonState;

// Small valid faces told apart by their colour.
std::string Face(const char* colour) {
  // The first piece is made a std::string so that each `+` joins text; two plain literals could
  // not be added.
  return std::string(R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 16 16">)") +
         R"(<rect width="16" height="16" fill=")" + colour + R"("/></svg>)";
}
const std::string kNormal = Face("#010101");
const std::string kHover = Face("#020202");
const std::string kPressed = Face("#030303");
const std::string kShown = Face("#040404");

// sendEvent delivers the event before it returns, so the event can live on the stack and the new
// face can be checked right after the call.
void Enter(QWidget* widget) {
  QEnterEvent event(QPointF(5, 5), QPointF(5, 5), widget->mapToGlobal(QPointF(5, 5)));
  QCoreApplication::sendEvent(widget, &event);
}

// Qt has no event class of its own for leaving; the type alone tells it.
void Leave(QWidget* widget) {
  QEvent event(QEvent::Leave);
  QCoreApplication::sendEvent(widget, &event);
}

// Plays `steps` on `button`: e enter, l leave, p left press, r left release,
// P right press, R right release.
void Play(SvgButton& button, const QString& steps) {
  // Lies well within the 48 by 48 pixels the tests give their buttons, so a release here counts as
  // over the button.
  const QPoint inside(10, 10);
  for (const QChar step : steps) {
    // Any other letter is passed over without a word, so a mistyped step plays as no step at all.
    switch (step.toLatin1()) {
      case 'e':
        Enter(&button);
        break;
      case 'l':
        Leave(&button);
        break;
      case 'p':
        QTest::mousePress(&button, Qt::LeftButton, {}, inside);
        break;
      case 'r':
        QTest::mouseRelease(&button, Qt::LeftButton, {}, inside);
        break;
      case 'P':
        QTest::mousePress(&button, Qt::RightButton, {}, inside);
        break;
      case 'R':
        QTest::mouseRelease(&button, Qt::RightButton, {}, inside);
        break;
    }
  }
}

class SvgButtonTest : public QObject {
  Q_OBJECT

 private slots:
  void ShowsTheFaceOfItsState_data() {
    QTest::addColumn<QString>("steps");
    QTest::addColumn<bool>("empty_pressed_slot");
    QTest::addColumn<QString>("expected");
    QTest::newRow("first shown") << "" << false << "normal";
    QTest::newRow("pointer enters") << "e" << false << "hover";
    QTest::newRow("pointer leaves") << "el" << false << "normal";
    QTest::newRow("left press") << "ep" << false << "pressed";
    // The pointer is still over the button after the release, so the hover face returns and not
    // the normal one.
    QTest::newRow("left release") << "epr" << false << "hover";
    QTest::newRow("right press changes nothing") << "eP" << false << "hover";
    // With nothing in the pressed slot the press leaves the hover face in place instead of drawing
    // an empty one.
    QTest::newRow("empty slot keeps the shown face") << "ep" << true << "hover";
    // The left button is still down when the pointer leaves, and the normal face shows all the
    // same.
    QTest::newRow("leaving after an empty slot") << "epl" << true << "normal";
  }
  void ShowsTheFaceOfItsState() {
    QFETCH(QString, steps);
    QFETCH(bool, empty_pressed_slot);
    QFETCH(QString, expected);
    SvgButton button;
    button.resize(48, 48);
    button.SetFace(ButtonState::kNormal, kNormal);
    button.SetFace(ButtonState::kHover, kHover);
    button.SetFace(ButtonState::kPressed, empty_pressed_slot ? "" : kPressed);
    // The slots are filled before the button is shown, so the first row sees the normal face
    // without any event. Filled afterwards, they would wait for one, as
    // NewSlotsShowAtTheNextRedraw checks.
    button.show();
    Play(button, steps);
    const std::map<std::string, QString> names = {
        {kNormal, "normal"}, {kHover, "hover"}, {kPressed, "pressed"}};
    // at() throws when the shown text is none of the three, for example the default face, so such
    // a result cannot pass as a state.
    QCOMPARE(names.at(button.ShownFace()), expected);
  }

  // New slots wait for the next redraw: the shown face stays until the
  // pointer enters or leaves.
  void NewSlotsShowAtTheNextRedraw() {
    SvgButton button;
    button.resize(48, 48);
    button.show();
    button.SetFace(ButtonState::kNormal, kNormal);
    button.SetFace(ButtonState::kHover, kHover);
    QCOMPARE(button.ShownFace(), std::string(kDefaultButtonFace));
    Enter(&button);
    QCOMPARE(button.ShownFace(), kHover);
    Leave(&button);
    QCOMPARE(button.ShownFace(), kNormal);
  }

  // A face given by SetShownFace holds only while the slot of the current state is empty. Once the
  // normal slot is filled, the same call ends up showing that slot's face.
  void ShownFaceGivesWayToTheStateSlot() {
    SvgButton button;
    // The normal slot starts out with the default face, which would win over kShown, so it has to
    // be emptied first.
    button.SetFace(ButtonState::kNormal, "");
    button.SetShownFace(kShown);
    QCOMPARE(button.ShownFace(), kShown);
    button.SetFace(ButtonState::kNormal, kNormal);
    button.SetShownFace(kShown);
    QCOMPARE(button.ShownFace(), kNormal);
  }

  // Without faces of its own the button is a dark grey disc in every state.
  void DefaultFaceIsAGreyDisc() {
    SvgButton button;
    button.resize(48, 48);
    button.show();
    QCOMPARE(button.Face(ButtonState::kNormal), std::string(kDefaultButtonFace));
    QCOMPARE(button.Face(ButtonState::kHover), std::string());
    QCOMPARE(button.Face(ButtonState::kPressed), std::string());
    // The hover and pressed slots are empty, so both steps keep the default face on show.
    Play(button, "ep");
    QCOMPARE(button.ShownFace(), std::string(kDefaultButtonFace));
    QImage picture(button.size(), QImage::Format_ARGB32);
    picture.fill(Qt::transparent);
    // The window background is left out so that the corner outside the disc stays transparent for
    // the last check.
    button.render(&picture, QPoint(), QRegion(), QWidget::DrawChildren);
    QCOMPARE(picture.pixelColor(24, 24).name(), QString("#494c4e"));
    QCOMPARE(picture.pixelColor(1, 1).alpha(), 0);
  }

  void ReportsReleasesOverTheButton_data() {
    QTest::addColumn<Qt::MouseButton>("mouse_button");
    QTest::addColumn<QPoint>("release_at");
    QTest::addColumn<int>("releases");
    QTest::addColumn<int>("clicks");
    QTest::newRow("left over the button") << Qt::LeftButton << QPoint(10, 10) << 1 << 1;
    // A right release is reported by mouseReleased but is no click.
    QTest::newRow("right over the button") << Qt::RightButton << QPoint(10, 10) << 1 << 0;
    // x = 60 is beyond the 48-pixel width: a press on the button that is let go outside sends
    // neither signal.
    QTest::newRow("left outside") << Qt::LeftButton << QPoint(60, 10) << 0 << 0;
  }
  void ReportsReleasesOverTheButton() {
    QFETCH(Qt::MouseButton, mouse_button);
    QFETCH(QPoint, release_at);
    QFETCH(int, releases);
    QFETCH(int, clicks);
    SvgButton button;
    button.resize(48, 48);
    button.show();
    QSignalSpy released(&button, &SvgButton::mouseReleased);
    QSignalSpy clicked(&button, &SvgButton::clicked);
    QTest::mousePress(&button, mouse_button, {}, QPoint(10, 10));
    QTest::mouseRelease(&button, mouse_button, {}, release_at);
    QCOMPARE(released.count(), releases);
    QCOMPARE(clicked.count(), clicks);
    if (releases > 0) {
      // Reads the first argument of the first signal caught. The guard is needed because the spy's
      // list is empty when no release was reported.
      QCOMPARE(released.front().front().value<Qt::MouseButton>(), mouse_button);
    }
  }
};

}  // namespace

int RunSvgButtonTests(int argc, char** argv) {
  SvgButtonTest test;
  return QTest::qExec(&test, argc, argv);
}

}  // namespace quorvel::testing

#include "svg_button_test.moc"
