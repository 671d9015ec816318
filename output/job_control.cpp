/*
 * Cancelling sets an atomic flag before it writes a pipe byte, so a thread woken from poll() finds
 * the flag set.
 */
#include "output/job_control.h"

#include <fcntl.h>
#include <unistd.h>

namespace quorvel {

CancelFlag::CancelFlag() {
  int wake[2];
  if (pipe2(wake, O_CLOEXEC | O_NONBLOCK) == 0) {
    wake_read_ = FileDescriptor(wake[0]);
    wake_write_ = FileDescriptor(wake[1]);
  }
}

void CancelFlag::Cancel() {
  // Only the first call gets false from the exchange, so repeats write nothing.
  if (cancelled_.exchange(true) || !wake_write_.IsOpen()) {
    return;
  }
  const char byte = 1;
  [[maybe_unused]] const auto written = write(wake_write_.Get(), &byte, 1);
}

}  // namespace quorvel
