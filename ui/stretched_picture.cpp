#include "ui/stretched_picture.h"

#include <QPainter>

namespace quorvel {

TStretchedPicture::TStretchedPicture(QWidget* parent) : QWidget(parent) {
  setFocusPolicy(Qt::NoFocus);
}

void TStretchedPicture::SetPicture(const QPixmap& picture) {
  picture_ = picture;
  update();
}

void TStretchedPicture::paintEvent(QPaintEvent*) {
  if (picture_.isNull()) {
    return;
  }
  QPainter painter(this);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.drawPixmap(rect(), picture_);
}

}  // namespace quorvel
