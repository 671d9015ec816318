// Following a report job from another thread: the step it is at, and a
// request to cancel its conversions.
#pragma once

#include <atomic>
#include <functional>

#include "util/file_descriptor.h"

namespace quorvel {

// A request to cancel, made on one thread and seen on another. Once made it
// stays made.
class CancelFlag {
 public:
  CancelFlag();
  CancelFlag(const CancelFlag&) = delete;
  CancelFlag& operator=(const CancelFlag&) = delete;

  // Makes the request; safe from any thread, and more than once.
  void Cancel();
  bool Cancelled() const { return cancelled_.load(); }
  // A descriptor that becomes readable once the request is made, for poll();
  // -1 when no pipe could be made, and then Cancelled() alone tells.
  int WakeFd() const { return wake_read_.Get(); }

 private:
  std::atomic<bool> cancelled_{false};
  FileDescriptor wake_read_, wake_write_;
};

// The steps of a job that take long enough to show.
enum class JobStep {
  kReadingPage,       // reading the page and filling the context
  kWritingDraft,      // rendering and writing one draft
  kConvertingToOdt,   // the first conversion step
  kConvertingToDocx,  // the second conversion step
};

// What a caller hands a job to follow and cancel it; both members may be
// left empty.
struct JobControl {
  // Called on the job's thread as each step begins.
  std::function<void(JobStep)> on_step;
  // Once cancelled, no conversion starts and a running one is ended; drafts
  // are still written.
  const CancelFlag* cancel = nullptr;

  void Report(JobStep step) const {
    if (on_step) {
      on_step(step);
    }
  }
  bool Cancelled() const { return cancel != nullptr && cancel->Cancelled(); }
};

}  // namespace quorvel
