// Ending the process as a signal that the run caught would have ended it.
#pragma once

#include <signal.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <iostream>

namespace quorvel {

// Flushes the standard streams and ends the process by `signal_number` at
// its default action, so that its parent sees it killed by that signal (a
// shell then stops a script, and Ctrl-\ may dump a core). Only the program's
// top calls it: the job below hands a caught signal up instead of ending.
[[noreturn]] inline void EndAsSignal(int signal_number) {
  std::cout.flush();
  std::cerr.flush();
  std::fflush(nullptr);
  std::signal(signal_number, SIG_DFL);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal_number);
  sigprocmask(SIG_UNBLOCK, &only, nullptr);
  std::raise(signal_number);
  // A signal whose default is not to end the process.
  std::_Exit(128 + signal_number);
}

}  // namespace quorvel
