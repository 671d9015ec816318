#include "app/main_dialog_unit.h"

#ifdef QUORVEL_WITH_DIALOG
#include "app/dialog_module.h"
#endif

int main(int argc, char** argv) {
#ifdef QUORVEL_WITH_DIALOG
  // The dialog is a module loaded only when it opens (see app/dialog_module.h).
  return quorvel::RunProgram(argc, argv, quorvel::RunDialogModule);
#else
  return quorvel::RunProgram(argc, argv, nullptr);
#endif
}
