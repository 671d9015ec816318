#include <csignal>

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
  return quorvel::RunProgram(argc, argv, quorvel::RunDialogModule);
#else
  return quorvel::RunProgram(argc, argv, nullptr);
#endif
}
