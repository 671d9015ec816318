/*
 * Shows a text in a frameless modal window and returns once that window closes. ShowFloatingMemo
 * joins the items into one string, the constructor sizes and centres the window, and SetText
 * measures the text against the control to choose a font, so the size must be set before the text.
 * Keys and double clicks usually land on the text control first, so closing is handled twice: in
 * an event filter on that control and in the window's own handlers.
 */
#include "ui/floating_memo.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLayout>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollBar>
#include <QTextLayout>
#include <QVBoxLayout>
#include <algorithm>
#include <limits>

namespace quorvel {

namespace {

constexpr int kWidth = 1024;
constexpr int kHeight = 768;
constexpr int kMargin = 10;

// Falls back to the primary screen when there is no widget or it has no screen.
QScreen* ScreenOf(const QWidget* widget) {
  return widget != nullptr && widget->screen() != nullptr ? widget->screen()
                                                          : QGuiApplication::primaryScreen();
}

}  // namespace

QSize FloatingMemoSize(const QSize& screen) {
  return QSize(std::min(kWidth, screen.width()), std::min(kHeight, screen.height()));
}

QFont FloatingMemoFont(const std::function<bool(const QFont&)>& fits) {
  // With this font installed `fits` is not consulted: the size stays fixed, and a line that is too
  // wide scrolls sideways.
  if (QFontDatabase::families().contains("Ubuntu Mono")) {
    QFont font("Ubuntu Mono");
    font.setPointSize(kFloatingMemoFontSize);
    return font;
  }
  QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  for (int size = kFloatingMemoFontSize; size >= kFloatingMemoSmallestFontSize; --size) {
    font.setPointSize(size);
    if (fits(font)) {
      return font;
    }
  }
  font.setPointSize(kFloatingMemoSmallestFontSize);
  return font;
}

TextLines HelpTextItems(const std::string& title, const TextLines& lines) {
  // The items are later joined with LF, which adds to the LFs here. Title "T" and the single line
  // "a" become "T", a blank line, "a", two blank lines and the Esc hint.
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
  // A transparent base lets the window's own background show through the text area.
  QPalette palette = Memo_->palette();
  palette.setColor(QPalette::Base, Qt::transparent);
  Memo_->setPalette(palette);
  // Both objects need the filter: key presses go to the control, which has the focus, while mouse
  // events go to its viewport.
  Memo_->installEventFilter(this);
  Memo_->viewport()->installEventFilter(this);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
  layout->addWidget(Memo_);

  const QScreen* screen = ScreenOf(parent);
  const QRect screen_area = screen->geometry();
  resize(FloatingMemoSize(screen_area.size()));
  // Both centres are needed because rect() starts at 0,0 while the screen's area may have an
  // offset. On a 1920 × 1080 screen at the origin, 959,539 minus 511,383 puts the window at
  // 448,156.
  move(screen_area.center() - rect().center());
}

void TfrmFloatingMemo::SetText(const QString& text) {
  Memo_->setPlainText(text);
  // The window is not shown yet, so the layout has not run by itself. Without this call
  // contentsRect() below would not have the control's real size.
  layout()->activate();
  const QStringList lines = text.split('\n');
  const qreal margins = 2 * Memo_->document()->documentMargin();
  const QTextOption option = Memo_->document()->defaultTextOption();
  const QRect area = Memo_->contentsRect();
  // Taken from the size hint because the bar may not be visible or laid out at this point.
  const int scroll_bar = Memo_->verticalScrollBar()->sizeHint().width();
  const auto fits = [&](const QFont& font) {
    // The text is laid out as the control lays it out: each line one
    // unwrapped text line between the document's margins, beside a vertical
    // scroll bar when the lines are higher than the control.
    const bool scrolls_down =
        lines.size() * QFontMetricsF(font).lineSpacing() + margins > area.height();
    // On a large enough screen the control is 768 - 20 = 748 pixels high. With a document margin
    // of 4, 30 lines of 25 pixels need 758, so the scroll bar's width is taken off as well.
    const qreal width = area.width() - (scrolls_down ? scroll_bar : 0) - margins;
    for (const QString& line : lines) {
      QTextLayout layout(line, font);
      layout.setTextOption(option);
      layout.beginLayout();
      QTextLine text_line = layout.createLine();
      qreal natural = 0;
      if (text_line.isValid()) {
        // A practically unlimited width keeps the line in one piece, so its natural width is that
        // of the whole line.
        text_line.setLineWidth(std::numeric_limits<int>::max());
        natural = text_line.naturalTextWidth();
      }
      layout.endLayout();
      if (natural > width) {
        return false;
      }
    }
    return true;
  };
  Memo_->setFont(FloatingMemoFont(fits));
}

// Reached when the key press was not taken by the text control, for instance when the focus is
// elsewhere.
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
        // Returning true stops the event here, so the text control does not handle it as well.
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
  // The window lives on the stack; exec() runs its own event loop and returns after close(), so
  // the window outlasts its use.
  TfrmFloatingMemo form(parent);
  QString text;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i > 0) {
      text += '\n';
    }
    text += QString::fromStdString(items[i]);
  }
  form.Memo()->clear();
  form.SetText(text);
  form.Memo()->setFocus();
  form.exec();
}

}  // namespace quorvel
