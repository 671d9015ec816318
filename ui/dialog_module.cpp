// The entry of the dialog module, quorvel-dialog.so, which the executable
// loads when the dialog is to open (see app/dialog_module.h). The module holds
// the widgets only: the report job it runs comes from the executable.
#include "app/dialog_module.h"

#include "ui/dialog_entry.h"

extern "C" int quorvel_run_dialog(quorvel::Application& application,
                                  const quorvel::DialogStart& start) {
  return quorvel::RunDialog(application, start);
}
