// Moving a borderless window by dragging it with the left mouse button.
#pragma once

#include <QObject>
#include <QPoint>

class QWidget;

namespace quorvel {

// Lets the user drag `window` by the widgets it watches. A press and release
// that stay within QApplication::startDragDistance() reach the widget as
// usual (a label still gets its click); once the pointer has travelled that
// far, the window moves: the window system moves it where it can
// (QWindow::startSystemMove), otherwise it follows the pointer, and the
// widget sees neither the moves nor the release of that drag.
class WindowMover : public QObject {
  Q_OBJECT

 public:
  explicit WindowMover(QWidget* window);

  // Drags by `widget` too (the window itself is watched from the start).
  void Watch(QWidget* widget);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  enum class Drag { kNone, kPressed, kMovingBySystem, kFollowing };

  QWidget* window_;
  Drag drag_ = Drag::kNone;
  QPoint press_global_;     // where the left button went down, on the screen
  QPoint window_at_press_;  // the window's position then
};

}  // namespace quorvel
