// A rounded, translucent label panel laid over the dialog's picture.
#pragma once

#include <QColor>
#include <QMargins>
#include <QString>
#include <QStringList>
#include <QWidget>

namespace quorvel {

class RoundedLabel : public QWidget {
  Q_OBJECT

 public:
  // Which pair of corners is drawn square; the others keep the radius.
  enum class SquareCorners { kNone, kTop, kBottom };
  // Where the text block sits inside the spacing.
  enum class TextPlacement { kTopLeft, kBottomLeft };

  static constexpr int kRadius = 20;
  static constexpr int kOpacity = 200;  // of 255, white

  explicit RoundedLabel(QWidget* parent = nullptr);

  void SetCaption(const QString& caption);
  const QString& Caption() const { return caption_; }

  // Space between the panel's edges and its text.
  void SetSpacing(const QMargins& spacing);
  void SetSquareCorners(SquareCorners corners);
  void SetPlacement(TextPlacement placement);
  // When on, text that does not fit the panel ends in "…" on its last line.
  void SetEllipsis(bool ellipsis);
  void SetTextColor(const QColor& color);
  const QColor& TextColor() const { return text_color_; }

  // The lines drawn for the current caption, font and size.
  QStringList VisibleLines() const;
  // The caption line (counting the caption's line breaks from 0) drawn in
  // the row of `point`, wrapped or cut as it may be; -1 outside the panel
  // and above or below the text's rows.
  int ParagraphAt(const QPoint& point) const;

 signals:
  // The left mouse button was pressed and released over the panel.
  void clicked();
  // After clicked(): the caption line under the pointer (see ParagraphAt),
  // when there is one.
  void paragraphClicked(int paragraph);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  // The drawn lines, with the caption line of each, and the top of the first.
  QStringList LaidOutLines(QList<int>* paragraphs, int& top) const;

  QString caption_;
  QMargins spacing_;
  SquareCorners square_corners_ = SquareCorners::kNone;
  TextPlacement placement_ = TextPlacement::kTopLeft;
  bool ellipsis_ = false;
  QColor text_color_ = Qt::black;
};

// Cuts `text` into the lines that fit `width` pixels in `font`: at line
// breaks, then at word boundaries (anywhere when a word is too long). With
// `max_lines` > 0 only that many lines are kept, and the last one ends in "…"
// when text was left out. Line breaks that end the text add no lines.
// `paragraphs`, when given, receives for each line the caption line (counted
// from 0 at the text's line breaks) it belongs to.
QStringList WrapText(const QString& text, const QFont& font, int width, int max_lines,
                     QList<int>* paragraphs = nullptr);

}  // namespace quorvel
