// The per-user lock that makes the conversions of one user take turns.
#pragma once

#include <chrono>
#include <string>

#include "output/interrupt_watch.h"
#include "output/job_control.h"
#include "util/file_descriptor.h"

namespace quorvel {

enum class Turn { kTaken, kTimeUp, kInterrupted, kCancelled };

// Takes the conversion lock, waiting at most `limit` while another run holds
// it. The lock is the file quorvel/soffice.lock in $XDG_RUNTIME_DIR, else
// $XDG_CACHE_HOME, else ~/.cache, else the file soffice.lock in
// /tmp/quorvel-<user ID>; each folder is created with mode 0700 when missing,
// and one that is a link, belongs to another user or may be written by others
// is passed over. kTaken leaves the lock in `lock`, held until that is
// closed; with no usable place, or a file system that cannot lock, it is
// kTaken with `lock` holding none, and the conversion runs as it would alone.
// kTimeUp when `limit` passed, kInterrupted when `interrupt` caught a signal,
// kCancelled when `cancel`, if given, was set.
// `lock_folder` is the path of the folder that holds the lock file (a folder
// of this user that only they may write to), or empty when none was opened.
[[nodiscard]] Turn TakeConversionTurn(std::chrono::milliseconds limit,
                                      const InterruptWatch& interrupt, FileDescriptor& lock,
                                      std::string& lock_folder, const CancelFlag* cancel = nullptr);

}  // namespace quorvel
