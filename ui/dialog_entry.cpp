#include "ui/dialog_entry.h"

#include <QApplication>
#include <QIcon>
#include <QPixmap>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "ui/dialog_form.h"
#include "util/resources.h"

namespace quorvel {

namespace {

// While the toolkit starts, its messages wait here: a start that fails
// (no display) ends in a fatal message, and the user then reads one line of
// ours instead of the toolkit's diagnostics.
struct HeldMessage {
  QtMsgType type;
  std::string category;
  QString text;
};

struct StartMessages {
  QtMessageHandler previous = nullptr;
  std::vector<HeldMessage> held;
  std::string failure_line;
};
StartMessages* start_messages = nullptr;

void HoldStartMessage(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (type == QtFatalMsg) {
    std::cout.flush();
    std::cerr << start_messages->failure_line << std::endl;
    std::_Exit(1);
  }
  start_messages->held.push_back(
      {type, context.category != nullptr ? context.category : "default", text});
}

// Hands the messages of a successful start to the usual handler.
void ReleaseStartMessages(StartMessages& messages) {
  qInstallMessageHandler(messages.previous);
  for (const HeldMessage& message : messages.held) {
    const QMessageLogContext context(nullptr, 0, nullptr, message.category.c_str());
    qt_message_output(message.type, context, message.text);
  }
  messages.held.clear();
}

QIcon AppIcon() {
  const auto png = FindResource("APP-ICON");
  if (!png) {
    return QIcon();
  }
  QPixmap picture;
  picture.loadFromData(reinterpret_cast<const uchar*>(png->data()), static_cast<uint>(png->size()),
                       "PNG");
  return QIcon(picture);
}

}  // namespace

int RunDialog(Application& application, const DialogStart& start) {
  // The command line has been read already: the toolkit gets only the
  // program's name, so that none of its own options is taken from it.
  std::string program = application.ParamStr(0);
  char* arguments[] = {program.data(), nullptr};
  int argument_count = 1;

  StartMessages messages;
  messages.failure_line = application.Title() +
                          ": cannot connect to the display for the dialog; name a results page "
                          "to run without it: " +
                          application.ExeName() + " PAGE.html";
  start_messages = &messages;
  messages.previous = qInstallMessageHandler(HoldStartMessage);
  QApplication toolkit(argument_count, arguments);
  ReleaseStartMessages(messages);
  start_messages = nullptr;

  const QString title = QString::fromStdString(application.Title());
  QApplication::setApplicationName(title);
  QApplication::setDesktopFileName(title);
  QApplication::setWindowIcon(AppIcon());

  TDialogForm DialogForm(application.Title(), start);
  DialogForm.show();
  DialogForm.activateWindow();
  toolkit.exec();
  return 0;
}

}  // namespace quorvel
