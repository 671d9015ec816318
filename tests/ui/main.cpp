#include <QApplication>
#include <QTimer>
#include <cstring>
#include <vector>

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

// With "--soffice" first, runs only the tests that convert with the real
// LibreOffice; otherwise every other suite. QtTest's own arguments follow.
int main(int argc, char** argv) {
  QApplication application(argc, argv);
  using namespace quorvel::testing;
  const bool soffice = argc > 1 && std::strcmp(argv[1], "--soffice") == 0;
  if (soffice) {
    argv[1] = argv[0];
    ++argv;
    --argc;
  }
  using Suite = int (*)(int, char**);
  const std::vector<Suite> suites =
      soffice ? std::vector<Suite>{RunDialogSofficeTests}
              : std::vector<Suite>{RunButtonFacesTests, RunSvgButtonTests, RunRoundedLabelTests,
                                   RunFloatingMemoTests, RunDialogFormTests};
  int failures = 0;
  for (const Suite run : suites) {
    failures += run(argc, argv);
  }
  return failures == 0 ? 0 : 1;
}
