/*
 * Paints a stored pixmap scaled to the widget's whole rectangle without keeping its proportions,
 * and draws nothing while the pixmap is null.
 */
#include "ui/stretched_picture.h"

#include <QPainter>

namespace quorvel {

StretchedPicture::StretchedPicture(QWidget* parent) : QWidget(parent) {
  setFocusPolicy(Qt::NoFocus);
}

void StretchedPicture::SetPicture(const QPixmap& picture) {
  picture_ = picture;
  update();
}

void StretchedPicture::paintEvent(QPaintEvent*) {
  if (picture_.isNull()) {
    return;
  }
  QPainter painter(this);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.drawPixmap(rect(), picture_);
}

}  // namespace quorvel
