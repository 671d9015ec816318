#include "app/main_dialog_unit.h"

#ifdef QUORVEL_WITH_DIALOG
#include "ui/dialog_entry.h"
#endif

int main(int argc, char** argv) {
#ifdef QUORVEL_WITH_DIALOG
  return quorvel::RunProgram(argc, argv, quorvel::RunDialog);
#else
  return quorvel::RunProgram(argc, argv, nullptr);
#endif
}
