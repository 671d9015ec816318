#include <QApplication>
#include <QTimer>

#include "ui_tests.h"

namespace quorvel::testing {

bool AnswerModal(const std::function<void()>& action, const std::function<void(QWidget*)>& answer) {
  bool opened = false;
  QTimer timer;
  timer.setSingleShot(true);
  QObject::connect(&timer, &QTimer::timeout, [&] {
    if (QWidget* modal = QApplication::activeModalWidget()) {
      opened = true;
      answer(modal);
    }
  });
  // The timer fires only inside a modal window's own event loop.
  timer.start(0);
  action();
  timer.stop();
  return opened;
}

}  // namespace quorvel::testing

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  using namespace quorvel::testing;
  int failures = 0;
  for (const auto run : {RunButtonFacesTests, RunSvgButtonTests, RunRoundedLabelTests,
                         RunFloatingMemoTests, RunDialogFormTests}) {
    failures += run(argc, argv);
  }
  return failures == 0 ? 0 : 1;
}
