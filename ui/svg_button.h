// A button drawn from SVG text, with a face for each of its states.
#pragma once

#include <QSvgRenderer>
#include <QWidget>
#include <array>
#include <string>

namespace quorvel {

// The plain dark grey disc a button shows before it is given faces.
extern const char kDefaultButtonFace[];

class SvgButton : public QWidget {
  Q_OBJECT

 public:
  enum class ButtonState { kNormal, kHover, kPressed };

  // Shows kDefaultButtonFace, which is also its normal face; the hover and
  // pressed slots are empty.
  explicit SvgButton(QWidget* parent = nullptr);

  // The face kept for `state`; an empty one leaves the shown face in place.
  // Setting a slot does not redraw.
  void SetFace(ButtonState state, std::string face);
  const std::string& Face(ButtonState state) const;

  // Sets the face drawn now and redraws; the redraw takes the face of the
  // current state when that slot is not empty.
  void SetShownFace(std::string face);
  const std::string& ShownFace() const { return shown_face_; }

  ButtonState State() const { return state_; }

 signals:
  // The left button was pressed and released over the button.
  void clicked();
  // A mouse button was released over the button.
  void mouseReleased(Qt::MouseButton button);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  // Takes the face of the current state (unless its slot is empty) and
  // schedules a paint.
  void RedrawAnew();
  void EnterState(ButtonState state);

  std::array<std::string, 3> faces_;
  std::string shown_face_;
  std::string loaded_face_;
  ButtonState state_ = ButtonState::kNormal;
  QSvgRenderer renderer_;
};

}  // namespace quorvel
