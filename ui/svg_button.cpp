/*
 * Draws a button from SVG text chosen by mouse state and turns releases over it into signals.
 * Mouse events go through EnterState to RedrawAnew, which picks the face and loads it into the
 * renderer; paintEvent only draws what was loaded last. A face stored with SetFace therefore
 * appears at the next RedrawAnew, such as a state change, a resize or a show.
 */
#include "ui/svg_button.h"

#include <QMouseEvent>
#include <QPainter>

namespace quorvel {

const char kDefaultButtonFace[] =
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="1em" height="1em" viewBox="0 0 16 16">)"
    R"(<circle cx="8" cy="8" r="8" fill="#494c4e"/></svg>)";

SvgButton::SvgButton(QWidget* parent) : QWidget(parent) {
  faces_[static_cast<int>(ButtonState::kNormal)] = kDefaultButtonFace;
  shown_face_ = kDefaultButtonFace;
  renderer_.setAspectRatioMode(Qt::KeepAspectRatio);
  setFocusPolicy(Qt::NoFocus);
  setAttribute(Qt::WA_Hover);
}

void SvgButton::SetFace(ButtonState state, std::string face) {
  faces_[static_cast<int>(state)] = std::move(face);
}

const std::string& SvgButton::Face(ButtonState state) const {
  return faces_[static_cast<int>(state)];
}

void SvgButton::SetShownFace(std::string face) {
  shown_face_ = std::move(face);
  RedrawAnew();
}

void SvgButton::RedrawAnew() {
  const std::string& face = Face(state_);
  // With an empty slot the previous face stays, so a button with only a normal face looks the same
  // when hovered or pressed.
  if (!face.empty()) {
    shown_face_ = face;
  }
  // The SVG is parsed again only when its text changed, not at each resize or mouse move in and
  // out.
  if (shown_face_ != loaded_face_) {
    loaded_face_ = shown_face_;
    if (!loaded_face_.empty()) {
      renderer_.load(QByteArray::fromStdString(loaded_face_));
    }
  }
  update();
}

void SvgButton::EnterState(ButtonState state) {
  state_ = state;
  RedrawAnew();
}

void SvgButton::paintEvent(QPaintEvent*) {
  // An empty face or one the renderer could not parse leaves the button's area unpainted.
  if (loaded_face_.empty() || !renderer_.isValid()) {
    return;
  }
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  renderer_.render(&painter, QRectF(rect()));
}

void SvgButton::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Picks up faces that were stored while the button was hidden.
  RedrawAnew();
}

void SvgButton::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  RedrawAnew();
}

void SvgButton::enterEvent(QEnterEvent* event) {
  QWidget::enterEvent(event);
  EnterState(ButtonState::kHover);
}

void SvgButton::leaveEvent(QEvent* event) {
  QWidget::leaveEvent(event);
  EnterState(ButtonState::kNormal);
}

void SvgButton::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    EnterState(ButtonState::kPressed);
  }
  // Accepted for every button, so that the release of a right or middle button also arrives here.
  event->accept();
}

void SvgButton::mouseReleaseEvent(QMouseEvent* event) {
  const bool over = rect().contains(event->position().toPoint());
  if (event->button() == Qt::LeftButton) {
    EnterState(ButtonState::kHover);
  }
  event->accept();
  if (!over) {
    return;
  }
  // Either signal may run a long job or a modal window; the face above is
  // already up to date by then.
  emit mouseReleased(event->button());
  // A left release over the button emits both signals, mouseReleased first; other buttons emit
  // only that one.
  if (event->button() == Qt::LeftButton) {
    emit clicked();
  }
}

}  // namespace quorvel
