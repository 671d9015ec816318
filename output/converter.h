// Converting a draft to .docx with the office suite's soffice.
#pragma once

#include <chrono>
#include <string>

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

enum class TConversionEnd {
  kConverted,    // the .docx is there
  kFailed,       // no .docx: `why` says why
  kInterrupted,  // a signal came: the run is to end as it would
};

// Converts the draft `html` with `soffice` in two steps,
//   soffice --convert-to odt --outdir <folder> <html>
//   soffice --convert-to docx --outdir <folder> <odt>
// each within `step_limit`, while holding the conversion lock (see
// TakeConversionTurn), waited for at most `lock_limit`. `odt` and `docx` are
// the names the steps write in `folder`. A step counts when soffice exits
// with status 0 and its file is there and not empty. kConverted when both
// steps count; the .odt is then deleted. kFailed with `why` otherwise
// ("converting to .odt: soffice ended with exit status 1", "... was killed
// by signal 9", "... reached the time limit of 120 s", "... could not be
// started", "... wrote no .odt", "... wrote an empty .odt", "another
// conversion held the lock for 600 s"). What a failed step wrote is deleted,
// with the lock file ".~lock.<name>#" it left for its output name unless
// that was there before it, so an .odt is left only when the second step
// failed. SIGINT, SIGTERM, SIGHUP or SIGQUIT during the conversion end the
// converter's process group and delete what the running step wrote; the
// draft and a complete .odt are kept, and the result is kInterrupted with the
// signal in `caught_signal`, which the program is then to end by.
[[nodiscard]] TConversionEnd ConvertToDocx(const std::string& soffice, const std::string& folder,
                                           const std::string& html, const std::string& odt,
                                           const std::string& docx,
                                           std::chrono::milliseconds step_limit,
                                           std::chrono::milliseconds lock_limit, int& caught_signal,
                                           std::string& why);

}  // namespace quorvel
