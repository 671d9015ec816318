// Finding and running outside programs, and converting a draft to .docx with
// the office suite's soffice.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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

// The first executable file named `name` in the folders of PATH, in order.
std::optional<std::string> FindExecutableOnPath(std::string_view name);

// Runs `program` directly (no shell, posix_spawn) with `arguments`, in a
// process group of its own, its standard input, output and error on
// /dev/null and SIGXFSZ at its default, and waits for it. Returns true when
// it exited with status 0. Otherwise `why` says what happened: "ended with
// exit status N", "was killed by signal N", "reached the time limit of N s"
// (the group is then ended: SIGTERM, and SIGKILL after a grace period) or
// "could not be started". Processes left in the group when the program ends
// are killed.
[[nodiscard]] bool RunAndWait(const std::string& program, const std::vector<std::string>& arguments,
                              std::chrono::milliseconds time_limit, std::string& why);

// Converts the draft `html` with `soffice` in two steps,
//   soffice --convert-to odt --outdir <folder> <html>
//   soffice --convert-to docx --outdir <folder> <odt>
// each within `step_limit`, while holding the lock that makes conversions of
// the same user take turns, waited for at most `lock_limit`. The lock is the
// file quorvel/soffice.lock in $XDG_RUNTIME_DIR, else $XDG_CACHE_HOME, else
// ~/.cache, else the file soffice.lock in /tmp/quorvel-<user ID>; each folder
// is created with mode 0700 when missing, and one that is a link, belongs to
// another user or may be written by others is passed over. `odt` and `docx`
// are the names the steps write in `folder`. A step counts when soffice exits
// with status 0 and its file is there and not empty. Returns true when both
// steps count; the .odt is then deleted. Otherwise `why` says why
// ("converting to .odt: soffice ended with exit status 1", "... was killed
// by signal 9", "... reached the time limit of 120 s", "... could not be
// started", "... wrote no .odt", "... wrote an empty .odt", "another
// conversion held the lock for 600 s"). What a failed step wrote is deleted,
// with the lock file ".~lock.<name>#" it left for its output name unless
// that was there before it, so an .odt is left only when the second step
// failed. SIGINT, SIGTERM, SIGHUP and SIGQUIT during the conversion end the
// converter's process group, delete what the running step wrote and then end
// the program as the signal would; the draft and a complete .odt are kept.
[[nodiscard]] bool ConvertToDocx(const std::string& soffice, const std::string& folder,
                                 const std::string& html, const std::string& odt,
                                 const std::string& docx, std::chrono::milliseconds step_limit,
                                 std::chrono::milliseconds lock_limit, std::string& why);

}  // namespace quorvel
