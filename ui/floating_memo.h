// The floating text window: a borderless modal window showing a text in a
// large monospaced font, closed by Esc or a double click.
#pragma once

#include <QDialog>
#include <QFont>
#include <QSize>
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

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QPlainTextEdit* Memo_;
};

// 1024 × 768, each side cut to the screen's side where the screen is smaller.
QSize FloatingMemoSize(const QSize& screen);

// "Ubuntu Mono" 18 pt when installed, else the system's fixed font at 18 pt.
QFont FloatingMemoFont();

// The help window's items: `title` and LF; every line of `lines` followed by
// LF; LF and "[Esc to close this window]".
TextLines HelpTextItems(const std::string& title, const TextLines& lines);

// Shows `items`, joined with LF, in a new floating window over `parent`;
// returns when the window has been closed.
void ShowFloatingMemo(const TextLines& items, QWidget* parent = nullptr);

}  // namespace quorvel
