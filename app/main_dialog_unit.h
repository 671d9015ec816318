// The program's start: reads the command line and settles the run mode.
#pragma once

namespace quorvel {

// Runs the whole program; returns the process's exit status.
int RunProgram(int argc, char** argv);

}  // namespace quorvel
