// The program's spine: reads the command line, runs informational and batch
// runs, and keeps the values that prefill the dialog.
#pragma once

#include <memory>
#include <ostream>
#include <string>

#include "app/dialog_module.h"
#include "cli/application.h"
#include "cli/command_line_parser.h"

namespace quorvel {

// The one command-line parser of the process; null before RunCommandLine. It
// lives until RunProgram returns: DialogStartValues asks it for "debug".
extern std::unique_ptr<TCommandLineParse> CommandLine;

// Opens the dialog, prefilled with `start`, and runs it until it closes;
// returns the exit status. What it prints goes to `out` and `err`.
using DialogRunner = int (*)(Application&, const DialogStart&, std::ostream& out,
                             std::ostream& err);

// Reads the command line of `application`: help, version, templates help and
// export end the run (the application is asked to terminate); an input page
// runs one batch job, prints its result and ends the run; otherwise the values
// are stored for the dialog. Returns false when the batch job or the export
// failed, true otherwise. The batch job's progress and result go to `out`, a
// draft's missing .docx and the page's warnings to `err`. A signal that
// interrupted the job's conversion ends the run at once, printing nothing
// more: false, with the signal in `interrupted_by` when given.
bool RunCommandLine(Application& application, std::ostream& out, std::ostream& err,
                    int* interrupted_by = nullptr);

// The input path, template selector and output path the command line named
// ("" before RunCommandLine has stored them).
void GetCommandLineValues(std::string& input, std::string& template_selector, std::string& output);

// What the dialog starts with: the values above and whether "--debug" was
// given (false before RunCommandLine).
DialogStart DialogStartValues();

// Writes the English built-in template as "quorvel-template.html" on
// $HOME/Desktop or in the current folder under a name that overwrites
// nothing, prints "Template exported to: <path>" and returns the path.
// Returns "" when the file cannot be written (printing "** ERROR: " and the
// reason).
std::string ExportBuiltInTemplate(std::ostream& out);

// One line on why the dialog cannot open, with the way to run without it:
// "quorvel: <why>; name a results page to run without it: quorvel PAGE.html".
std::string DialogUnavailableLine(const Application& application, const std::string& why);

// How the program ends: with the exit status `status`, or, when `signal` is
// not 0, as that signal ends a process (see app/end_as_signal.h).
struct ProgramEnd {
  int status = 0;
  int signal = 0;
};

// Runs the whole program, printing to `out` and `err`; the status is 1 when
// the batch job failed, memory ran out ("** ERROR: " and kOutOfMemory on
// `out`) or the dialog cannot open (no `run_dialog`, or no display),
// otherwise 0 or what `run_dialog` returns. The dialog is refused, before
// anything of it is loaded, when QT_QPA_PLATFORM or a "-platform" argument
// names a platform that shows no window ("offscreen", "minimal"): one line on
// `err`, "quorvel: the dialog needs a screen; give the page on the command
// line". A signal that interrupted the
// batch job's conversion is the end's `signal`.
ProgramEnd RunProgram(int argc, char** argv, DialogRunner run_dialog, std::ostream& out,
                      std::ostream& err);

}  // namespace quorvel
