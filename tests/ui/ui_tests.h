// The dialog's test suites, run one after another by main.cpp, and the
// helpers they share.
#pragma once

#include <functional>

class QWidget;

namespace quorvel::testing {

int RunButtonFacesTests(int argc, char** argv);
int RunDialogFormTests(int argc, char** argv);
// The tests that convert with the real LibreOffice.
int RunDialogSofficeTests(int argc, char** argv);
int RunFloatingMemoTests(int argc, char** argv);
int RunRoundedLabelTests(int argc, char** argv);
int RunSvgButtonTests(int argc, char** argv);

// Runs `action`; when it opens a modal window, `answer` gets that window once
// it shows and must close it. Returns whether a modal window opened.
bool AnswerModal(const std::function<void()>& action, const std::function<void(QWidget*)>& answer);

}  // namespace quorvel::testing
