#include "ui/floating_memo.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QScreen>
#include <QVBoxLayout>
#include <algorithm>

namespace quorvel {

namespace {

constexpr int kWidth = 1024;
constexpr int kHeight = 768;
constexpr int kMargin = 10;
constexpr int kFontSize = 18;

QScreen* ScreenOf(const QWidget* widget) {
  return widget != nullptr && widget->screen() != nullptr ? widget->screen()
                                                          : QGuiApplication::primaryScreen();
}

}  // namespace

QSize FloatingMemoSize(const QSize& screen) {
  return QSize(std::min(kWidth, screen.width()), std::min(kHeight, screen.height()));
}

QFont FloatingMemoFont() {
  QFont font = QFontDatabase::families().contains("Ubuntu Mono")
                   ? QFont("Ubuntu Mono")
                   : QFontDatabase::systemFont(QFontDatabase::FixedFont);
  font.setPointSize(kFontSize);
  return font;
}

TextLines HelpTextItems(const std::string& title, const TextLines& lines) {
  return {title + "\n", LinesText(lines), "\n[Esc to close this window]"};
}

TfrmFloatingMemo::TfrmFloatingMemo(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), Memo_(new QPlainTextEdit(this)) {
  setObjectName("frmFloatingMemo");
  setToolTip("Hit ESC to close");

  Memo_->setObjectName("Memo");
  Memo_->setFrameShape(QFrame::NoFrame);
  // Lines keep their layout (lists and the field tree are indented); a line
  // wider than the window scrolls sideways instead of wrapping.
  Memo_->setLineWrapMode(QPlainTextEdit::NoWrap);
  Memo_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  Memo_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  QPalette palette = Memo_->palette();
  palette.setColor(QPalette::Base, Qt::transparent);
  Memo_->setPalette(palette);
  Memo_->installEventFilter(this);
  Memo_->viewport()->installEventFilter(this);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
  layout->addWidget(Memo_);

  const QScreen* screen = ScreenOf(parent);
  const QRect screen_area = screen->geometry();
  resize(FloatingMemoSize(screen_area.size()));
  move(screen_area.center() - rect().center());
}

void TfrmFloatingMemo::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    close();
    return;
  }
  QDialog::keyPressEvent(event);
}

void TfrmFloatingMemo::mouseDoubleClickEvent(QMouseEvent*) { close(); }

bool TfrmFloatingMemo::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::KeyPress:
      if (watched == Memo_ && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        close();
        return true;
      }
      break;
    case QEvent::MouseButtonDblClick:
      if (watched == Memo_->viewport()) {
        close();
        return true;
      }
      break;
    case QEvent::ToolTip:
      // The hint belongs to the window's margin, not to the text.
      return watched == Memo_->viewport();
    default:
      break;
  }
  return QDialog::eventFilter(watched, event);
}

void ShowFloatingMemo(const TextLines& items, QWidget* parent) {
  TfrmFloatingMemo form(parent);
  QString text;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i > 0) {
      text += '\n';
    }
    text += QString::fromStdString(items[i]);
  }
  form.Memo()->clear();
  form.Memo()->setPlainText(text);
  form.Memo()->setFont(FloatingMemoFont());
  form.Memo()->setFocus();
  form.exec();
}

}  // namespace quorvel
