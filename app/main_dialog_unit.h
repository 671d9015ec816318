// The program's spine: reads the command line, runs informational and batch
// runs, and keeps the values that prefill the dialog.
#pragma once

#include <iostream>
#include <memory>
#include <string>

#include "app/application.h"
#include "cli/command_line_parser.h"

namespace quorvel {

// The one command-line parser of the process; null before RunCommandLine.
extern std::unique_ptr<TCommandLineParse> CommandLine;

// Reads the command line of `application`: help, version, templates help and
// export end the run (the application is asked to terminate); an input page
// runs one batch job and ends the run; otherwise the values are stored for the
// dialog. Returns false when a batch job failed.
bool RunCommandLine(TApplication& application, std::ostream& out = std::cout);

// The input path, template selector and output path the command line named.
void GetCommandLineValues(std::string& input, std::string& template_selector,
                          std::string& output);

// Writes the built-in template as "quorvel-template.html" on $HOME/Desktop or
// in the current folder under a name that overwrites nothing, prints
// "Template exported to: <path>" and returns the path; "" when the program has
// no built-in template.
std::string ExportBuiltInTemplate(std::ostream& out = std::cout);

// Runs the whole program; returns the process's exit status.
int RunProgram(int argc, char** argv);

}  // namespace quorvel
