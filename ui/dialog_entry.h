// The way into the dialog window from the program's start.
#pragma once

#include "app/dialog_module.h"
#include "cli/application.h"

namespace quorvel {

// Starts the widget toolkit, opens the main dialog prefilled with `start` and
// runs it until it closes; returns the exit status: 0, or 1 with one
// line on standard error when no display can be reached.
int RunDialog(Application& application, const DialogStart& start);

}  // namespace quorvel
