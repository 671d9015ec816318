/*
 * Paints a caption on a translucent rounded panel and reports clicks together with the caption
 * line that was hit. WrapText cuts the caption into lines, and LaidOutLines applies it to the
 * widget's present size and places the block. Painting, VisibleLines and ParagraphAt all go
 * through LaidOutLines, so a click is matched against the same rows that are drawn. No layout is
 * cached: the setters only store a value and schedule a repaint.
 */
#include "ui/rounded_label.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

namespace quorvel {

namespace {

constexpr QChar kEllipsis(0x2026);

QPainterPath PanelPath(const QRectF& area, RoundedLabel::SquareCorners corners) {
  QPainterPath path;
  path.addRoundedRect(area, RoundedLabel::kRadius, RoundedLabel::kRadius);
  if (corners == RoundedLabel::SquareCorners::kNone) {
    return path;
  }
  // A plain rectangle over the upper or lower half fills in the two rounded corners there. For a
  // panel 100 high it covers 50 pixels, more than the radius of 20.
  const qreal half = area.height() / 2;
  QPainterPath square;
  if (corners == RoundedLabel::SquareCorners::kTop) {
    square.addRect(area.left(), area.top(), area.width(), half);
  } else {
    square.addRect(area.left(), area.top() + half, area.width(), half);
  }
  // The shapes are merged into one outline; merely adding the rectangle to the path would leave
  // the overlap unfilled under the path's default odd-even rule.
  return path.united(square);
}

// The last line kept: `line` followed by an ellipsis, shortened to fit.
QString EndWithEllipsis(const QString& line, const QFontMetrics& metrics, int width) {
  // The ellipsis is added first because elidedText returns a text that fits unchanged, which would
  // hide that later lines were dropped.
  return metrics.elidedText(line + kEllipsis, Qt::ElideRight, width);
}

}  // namespace

QStringList WrapText(const QString& text, const QFont& font, int width, int max_lines,
                     QList<int>* paragraphs) {
  QString body = text;
  // "a\n\n" becomes "a". An empty text still splits into one empty paragraph and so yields one
  // empty line.
  while (body.endsWith('\n')) {
    body.chop(1);
  }
  const QStringList texts = body.split('\n');
  const QFontMetrics metrics(font);
  QTextOption option;
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);

  QStringList lines;
  // Lines and paragraph numbers are appended together, so both lists keep the same length and
  // share their indexes.
  const auto add = [&](const QString& line, int p) {
    lines.append(line);
    if (paragraphs != nullptr) {
      paragraphs->append(p);
    }
  };
  if (paragraphs != nullptr) {
    paragraphs->clear();
  }
  for (int p = 0; p < texts.size(); ++p) {
    const QString& paragraph = texts[p];
    const bool later_paragraphs = p + 1 < texts.size();
    QTextLayout layout(paragraph, font);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    // An empty entry keeps the paragraph's row even if the layout gives no line for it.
    if (!line.isValid()) {
      add(QString(), p);
    }
    while (line.isValid()) {
      line.setLineWidth(width);
      const int start = line.textStart();
      const int end = start + line.textLength();
      // A wrapped line keeps no blanks at its end.
      QString piece = paragraph.mid(start, line.textLength());
      while (!piece.isEmpty() && piece.back().isSpace()) {
        piece.chop(1);
      }
      // True on the last line allowed while text remains. With max_lines 2, "a\nb\nc" gives "a"
      // and "b…", whereas "a\nb" stays as it is.
      if (max_lines > 0 && lines.size() + 1 == max_lines &&
          (end < paragraph.size() || later_paragraphs)) {
        // If the paragraph itself goes on, all of its rest is elided from this line's start, so
        // the line is filled up to the width; otherwise only the following paragraphs are missing
        // and the ellipsis is appended.
        piece = end < paragraph.size()
                    ? metrics.elidedText(paragraph.mid(start), Qt::ElideRight, width)
                    : EndWithEllipsis(piece, metrics, width);
        add(piece, p);
        layout.endLayout();
        return lines;
      }
      add(piece, p);
      line = layout.createLine();
    }
    layout.endLayout();
  }
  return lines;
}

RoundedLabel::RoundedLabel(QWidget* parent) : QWidget(parent) { setFocusPolicy(Qt::NoFocus); }

void RoundedLabel::SetCaption(const QString& caption) {
  caption_ = caption;
  update();
}

void RoundedLabel::SetSpacing(const QMargins& spacing) {
  spacing_ = spacing;
  update();
}

void RoundedLabel::SetSquareCorners(SquareCorners corners) {
  square_corners_ = corners;
  update();
}

void RoundedLabel::SetPlacement(TextPlacement placement) {
  placement_ = placement;
  update();
}

void RoundedLabel::SetEllipsis(bool ellipsis) {
  ellipsis_ = ellipsis;
  update();
}

void RoundedLabel::SetTextColor(const QColor& color) {
  text_color_ = color;
  update();
}

QStringList RoundedLabel::LaidOutLines(QList<int>* paragraphs, int& top) const {
  const QRect area = rect().marginsRemoved(spacing_);
  top = area.top();
  if (area.width() <= 0 || area.height() <= 0) {
    return {};
  }
  const int line_height = QFontMetrics(font()).lineSpacing();
  // An area 100 high with rows of 30 holds 3 lines; at least one is kept however low the panel is.
  // 0 means no limit, and painting then clips what does not fit.
  const int max_lines = ellipsis_ ? std::max(1, area.height() / line_height) : 0;
  const QStringList lines = WrapText(caption_, font(), area.width(), max_lines, paragraphs);
  if (placement_ == TextPlacement::kBottomLeft) {
    // QRect::bottom() is the last pixel row inside, hence the + 1. For an area from 10 to 109 and
    // 3 lines of 30, the top is 110 - 90 = 20.
    top = area.bottom() + 1 - static_cast<int>(lines.size()) * line_height;
  }
  return lines;
}

QStringList RoundedLabel::VisibleLines() const {
  int top = 0;
  return LaidOutLines(nullptr, top);
}

int RoundedLabel::ParagraphAt(const QPoint& point) const {
  const QRect area = rect().marginsRemoved(spacing_);
  QList<int> paragraphs;
  int top = 0;
  LaidOutLines(&paragraphs, top);
  // A line's whole row counts, spacing included, but not above or below it.
  if (!rect().contains(point) || point.y() < top || point.y() > area.bottom()) {
    return -1;
  }
  // With the top at 20 and rows of 30, y = 85 gives 65 / 30 = row 2. The check above keeps the
  // difference from being negative.
  const int index = (point.y() - top) / QFontMetrics(font()).lineSpacing();
  // A point below the last line but still inside the text area gives an index past the end.
  return index < paragraphs.size() ? paragraphs[index] : -1;
}

void RoundedLabel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(255, 255, 255, kOpacity));
  painter.drawPath(PanelPath(QRectF(rect()), square_corners_));

  int top = 0;
  const QStringList lines = LaidOutLines(nullptr, top);
  // Happens when the spacing leaves no room for text; the panel alone is drawn.
  if (lines.isEmpty()) {
    return;
  }
  const QRect area = rect().marginsRemoved(spacing_);
  const QFontMetrics metrics(font());
  painter.setClipRect(area);
  painter.setPen(text_color_);
  painter.setFont(font());
  for (const QString& line : lines) {
    // drawText takes the baseline, so the ascent is added to the row's top.
    painter.drawText(QPoint(area.left(), top + metrics.ascent()), line);
    top += metrics.lineSpacing();
  }
}

// Accepting the press makes this widget receive the matching release; QWidget's default would pass
// the press on to the parent.
void RoundedLabel::mousePressEvent(QMouseEvent* event) { event->accept(); }

void RoundedLabel::mouseReleaseEvent(QMouseEvent* event) {
  event->accept();
  const QPoint point = event->position().toPoint();
  // The release arrives here even if the pointer was dragged off the panel, so the position is
  // checked.
  if (event->button() == Qt::LeftButton && rect().contains(point)) {
    // Found before clicked() may change the caption.
    const int paragraph = ParagraphAt(point);
    emit clicked();
    if (paragraph >= 0) {
      emit paragraphClicked(paragraph);
    }
  }
}

}  // namespace quorvel
