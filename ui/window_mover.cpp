/*
 * Watched widgets share one drag state, kept in drag_ between events. A press records where
 * pointer and window stand, the first move past the threshold chooses how the window travels, and
 * the release ends the drag.
 */
#include "ui/window_mover.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

namespace quorvel {

WindowMover::WindowMover(QWidget* window) : QObject(window), window_(window) { Watch(window); }

void WindowMover::Watch(QWidget* widget) { widget->installEventFilter(this); }

bool WindowMover::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::MouseButtonPress: {
      auto* mouse = static_cast<QMouseEvent*>(event);
      if (mouse->button() == Qt::LeftButton) {
        drag_ = Drag::kPressed;
        press_global_ = mouse->globalPosition().toPoint();
        window_at_press_ = window_->pos();
      } else {
        drag_ = Drag::kNone;
      }
      break;
    }
    case QEvent::MouseMove: {
      auto* mouse = static_cast<QMouseEvent*>(event);
      // The button state is checked as well as drag_, so a move without the left button held never
      // drags the window.
      if (drag_ == Drag::kNone || !mouse->buttons().testFlag(Qt::LeftButton)) {
        break;
      }
      const QPoint travelled = mouse->globalPosition().toPoint() - press_global_;
      if (drag_ == Drag::kPressed) {
        if (travelled.manhattanLength() < QApplication::startDragDistance()) {
          return true;
        }
        QWindow* handle = window_->windowHandle();
        // A widget without a native window has no handle; that case and a refused system move both
        // fall back to following the pointer.
        drag_ = handle != nullptr && handle->startSystemMove() ? Drag::kMovingBySystem
                                                               : Drag::kFollowing;
      }
      if (drag_ == Drag::kFollowing) {
        // Measured from the press rather than the last event, so steps can't add up wrongly: a
        // window at (40, 30) whose pointer went from (100, 100) to (115, 108) lands at (55, 38).
        window_->move(window_at_press_ + travelled);
      }
      return true;
    }
    case QEvent::MouseButtonRelease: {
      auto* mouse = static_cast<QMouseEvent*>(event);
      if (mouse->button() != Qt::LeftButton) {
        break;
      }
      const bool dragged = drag_ == Drag::kMovingBySystem || drag_ == Drag::kFollowing;
      drag_ = Drag::kNone;
      // A drag is no click.
      return dragged;
    }
    default:
      break;
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace quorvel
