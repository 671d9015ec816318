// Converting a draft to .docx with the office suite's soffice.
#pragma once

#include <chrono>
#include <string>

#include "output/job_control.h"

namespace quorvel {

// The longest one conversion step may take. The slowest real conversion seen,
// a draft of 10,000 finishers, takes about 11 s; ten times that leaves room for
// a slow machine and for LibreOffice's first start, which builds its profile,
// and still ends a converter that hangs within two minutes.
inline constexpr std::chrono::seconds kConversionStepLimit{120};

// How long a conversion waits for the conversions of other runs to end:
// several runs' turns at the step limit, and a bound when a holder of the
// lock is stopped.
inline constexpr std::chrono::seconds kConversionLockLimit{600};

enum class ConversionEnd {
  kConverted,    // the .docx is there
  kFailed,       // no .docx: `why` says why
  kInterrupted,  // a signal came: the run is to end as it would
  kCancelled,    // `control` asked to cancel: no .docx, the run goes on
};

// Converts the draft `html` into the new file `docx` while holding the
// conversion lock (see TakeConversionTurn), waited for at most `lock_limit`.
// soffice works only in a folder made for this conversion (mkdtemp, mode
// 0700) in the lock's folder, else in $TMPDIR, else in /tmp; a folder whose
// path holds more than letters, digits and "/._-" is passed over, since
// soffice decodes "%XX" in it. The draft is copied there as draft.html, and
// two steps, each within `step_limit`, write draft.odt and draft.docx:
//   soffice --convert-to odt --outdir <folder>/ <folder>/draft.html
//   soffice --convert-to docx --outdir <folder>/ <folder>/draft.odt
// A step counts when soffice exits with status 0 and its file is a regular
// file (not a link) holding at least one byte. The .docx is then moved to
// `docx` without replacing anything that stands there, and the folder is
// removed in every case: nothing but the complete `docx` is ever written
// outside it. kConverted when `docx` is there; kFailed with `why` otherwise:
// "the disk is full" (the draft's or the private folder's file system has
// less room than four times the draft and 1 MiB; soffice is not started),
// "copying the draft: <reason>", "converting to .odt: soffice ended with exit
// status 1" (or "... was killed by signal 9", "... reached the time limit of
// 120 s", "... could not be started", "... wrote no .odt", "... wrote an
// empty .odt"), followed by "; the disk is full" when less room than the
// draft and 1 MiB is left after the failed step, "<docx> exists already",
// "writing <docx>: <reason>", "another conversion held the lock for 600 s".
// SIGINT, SIGTERM, SIGHUP or SIGQUIT during the conversion end the
// converter's process group; the result is then kInterrupted with the signal
// in `caught_signal`, which the program is to end by; `docx` is made only
// when the signal came after it was complete. `control`, when given, hears of
// each step as it starts (kConvertingToOdt, kConvertingToDocx); a cancel it
// holds ends the conversion as a signal would, but the result is kCancelled,
// with `why` "the conversion was cancelled", and `docx` is not made.
[[nodiscard]] ConversionEnd ConvertToDocx(const std::string& soffice, const std::string& html,
                                          const std::string& docx,
                                          std::chrono::milliseconds step_limit,
                                          std::chrono::milliseconds lock_limit, int& caught_signal,
                                          std::string& why, const JobControl* control = nullptr);

}  // namespace quorvel
