#include "output/interrupt_watch.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace quorvel {
namespace {

// What the handler may touch: a handler gets nothing but the signal's number,
// so the watch leaves these where it can find them. Both are set while a
// watch exists; the write end is -1 otherwise.
volatile sig_atomic_t caught_signal = 0;
volatile sig_atomic_t wake_write = -1;

extern "C" void NoteSignal(int signal_number) {
  const int saved_errno = errno;
  caught_signal = signal_number;
  const char byte = 1;
  [[maybe_unused]] const auto written = write(wake_write, &byte, 1);
  errno = saved_errno;
}

}  // namespace

InterruptWatch::InterruptWatch() {
  int wake[2];
  if (pipe2(wake, O_CLOEXEC | O_NONBLOCK) != 0) {
    return;
  }
  wake_read_ = FileDescriptor(wake[0]);
  wake_write_ = FileDescriptor(wake[1]);
  caught_signal = 0;
  wake_write = wake_write_.Get();
  struct sigaction action {};
  action.sa_handler = NoteSignal;
  sigemptyset(&action.sa_mask);
  // No SA_RESTART: a blocking call returns at once with EINTR.
  action.sa_flags = 0;
  for (std::size_t i = 0; i < std::size(kSignals); ++i) {
    sigaction(kSignals[i], nullptr, &earlier_[i]);
    if (earlier_[i].sa_handler != SIG_IGN) {
      sigaction(kSignals[i], &action, nullptr);
      installed_[i] = true;
    }
  }
}

InterruptWatch::~InterruptWatch() {
  for (std::size_t i = 0; i < std::size(kSignals); ++i) {
    if (installed_[i]) {
      sigaction(kSignals[i], &earlier_[i], nullptr);
    }
  }
  // The handler is gone: the pipe may close.
  wake_write = -1;
}

int InterruptWatch::Caught() const { return wake_read_.IsOpen() ? caught_signal : 0; }

}  // namespace quorvel
