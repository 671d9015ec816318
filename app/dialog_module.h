// The dialog window lives in a module of its own, quorvel-dialog.so, loaded
// only when the dialog is to open: a batch run never loads the widget toolkit.
// The module takes the program's core (the report job) from the executable,
// so that there is one copy of it; what the command line named reaches the
// dialog as the entry's arguments.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "cli/application.h"

namespace quorvel {

// What the dialog starts with: the input path, template selector and output
// path the command line named, and whether "--debug" was given.
struct DialogStart {
  std::string input;
  std::string template_selector;
  std::string output;
  bool debug = false;
};

}  // namespace quorvel

// The module's entry: opens the dialog, prefilled with `start`, and runs it
// until it closes; returns the exit status.
extern "C" int quorvel_run_dialog(quorvel::Application& application,
                                  const quorvel::DialogStart& start);

namespace quorvel {

inline constexpr char kDialogModuleFile[] = "quorvel-dialog.so";
inline constexpr char kDialogModuleEntry[] = "quorvel_run_dialog";

using DialogModuleEntry = int (*)(Application&, const DialogStart&);

// Where the module is looked for, in order, for the executable `exe` (an
// absolute path): beside it (the build tree), then where installation puts it
// relative to the executable (e.g. "/usr/lib/quorvel" for "/usr/bin/quorvel").
std::vector<std::string> DialogModulePaths(const std::string& exe);

// Loads the first of `paths` that exists and finds its entry. Returns null
// with the reason in `error` (the loader's own text, or the places looked at
// when none exists). A loaded module stays loaded until the process ends.
DialogModuleEntry LoadDialogModule(const std::vector<std::string>& paths, std::string& error);

// The program's dialog runner: loads the module for the running executable
// and runs its entry. When the module cannot be loaded, flushes `out`, writes
// one line on `err` and returns 1.
int RunDialogModule(Application& application, const DialogStart& start, std::ostream& out,
                    std::ostream& err);

}  // namespace quorvel
