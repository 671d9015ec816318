// Catching the signals that end a run (Ctrl-C, kill, a closed terminal,
// Ctrl-\) while a conversion runs, so that the converter can be ended first.
#pragma once

#include <signal.h>

#include <iterator>

#include "util/file_descriptor.h"

namespace quorvel {

// For its lifetime, catches SIGINT, SIGTERM, SIGHUP and SIGQUIT, except those
// that are ignored (a run under nohup keeps ignoring them), and restores the
// earlier handling when it ends. A caught signal interrupts blocking calls
// (EINTR) and makes WakeFd() readable; the program is then to end as the
// signal would, which its caller arranges. One watch at a time: a signal
// handler can only reach the watch through a static of this unit.
class InterruptWatch {
 public:
  InterruptWatch();
  ~InterruptWatch();
  InterruptWatch(const InterruptWatch&) = delete;
  InterruptWatch& operator=(const InterruptWatch&) = delete;

  // The last signal caught since the watch began, or 0.
  int Caught() const;
  // A descriptor that becomes readable once a signal is caught, for poll();
  // -1 when no pipe could be made, in which case no signal is caught.
  int WakeFd() const { return wake_read_.Get(); }

 private:
  static constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

  FileDescriptor wake_read_, wake_write_;
  struct sigaction earlier_[std::size(kSignals)]{};
  bool installed_[std::size(kSignals)] = {};
};

}  // namespace quorvel
