#include <csignal>
#include <iostream>

#include "app/end_as_signal.h"
#include "app/main_dialog_unit.h"

#ifdef QUORVEL_WITH_DIALOG
#include "app/dialog_module.h"
#endif

int main(int argc, char** argv) {
  // A write past the file-size limit (ulimit -f) then fails with EFBIG, like
  // a full disk, instead of killing the program: the draft being written is
  // removed and the run ends with a message naming the file.
  std::signal(SIGXFSZ, SIG_IGN);
#ifdef QUORVEL_WITH_DIALOG
  // The dialog is a module loaded only when it opens (see app/dialog_module.h).
  const quorvel::DialogRunner run_dialog = quorvel::RunDialogModule;
#else
  const quorvel::DialogRunner run_dialog = nullptr;
#endif
  const quorvel::ProgramEnd end = quorvel::RunProgram(argc, argv, run_dialog, std::cout, std::cerr);
  if (end.signal != 0) {
    quorvel::EndAsSignal(end.signal);
  }
  return end.status;
}
