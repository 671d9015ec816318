// The floating text window: a borderless modal window showing a text in a
// large monospaced font, closed by Esc or a double click.
#pragma once

#include <QDialog>
#include <QFont>
#include <QSize>
#include <functional>
#include <string>

#include "util/text_lines.h"

class QPlainTextEdit;

namespace quorvel {

class TfrmFloatingMemo : public QDialog {
  Q_OBJECT

 public:
  // Sized by FloatingMemoSize for the screen of `parent` (or the primary
  // screen) and centred on it.
  explicit TfrmFloatingMemo(QWidget* parent = nullptr);

  // The text control, named "Memo".
  QPlainTextEdit* Memo() const { return Memo_; }

  // Shows `text` in the font FloatingMemoFont picks for it and for the text
  // control's width at the window's present size.
  void SetText(const QString& text);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QPlainTextEdit* Memo_;
};

// 1024 × 768, each side cut to the screen's side where the screen is smaller.
QSize FloatingMemoSize(const QSize& screen);

// The size the help texts' lines are written for, in points.
inline constexpr int kFloatingMemoFontSize = 18;
// The smallest size tried when a line fits at no larger one.
inline constexpr int kFloatingMemoSmallestFontSize = 8;

// "Ubuntu Mono" at 18 pt when installed: the help texts are written for it.
// Otherwise the system's fixed font at the largest whole point size up to 18
// at which `fits` accepts it (tried from 18 down), or at
// kFloatingMemoSmallestFontSize when no size is accepted.
QFont FloatingMemoFont(const std::function<bool(const QFont&)>& fits);

// The help window's items: `title` and LF; every line of `lines` followed by
// LF; LF and "[Esc to close this window]".
TextLines HelpTextItems(const std::string& title, const TextLines& lines);

// Shows `items`, joined with LF, in a new floating window over `parent`;
// returns when the window has been closed.
void ShowFloatingMemo(const TextLines& items, QWidget* parent = nullptr);

}  // namespace quorvel
