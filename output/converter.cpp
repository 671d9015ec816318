#include "output/converter.h"

#include <sys/stat.h>

#include <filesystem>
#include <system_error>

#include "output/conversion_lock.h"
#include "output/interrupt_watch.h"
#include "output/run_program.h"
#include "util/file_descriptor.h"
#include "util/handy.h"

namespace quorvel {
namespace {

using std::chrono::milliseconds;

// A regular file (links followed) that holds at least one byte.
bool HasContent(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0;
}

void RemoveFile(const std::string& path) {
  std::error_code error;
  std::filesystem::remove(path, error);
}

// The lock file that LibreOffice keeps beside a document it writes, while it
// writes it: ".~lock.<file name>#" in the same folder.
std::string OfficeLockFile(const std::string& document) {
  const auto slash = document.rfind('/');
  const auto name_at = slash == std::string::npos ? 0 : slash + 1;
  return document.substr(0, name_at) + ".~lock." + document.substr(name_at) + "#";
}

// One conversion step: soffice turns `input` into `output` of `format`.
// False with `why` when it does not count; what it wrote is then removed.
bool ConvertStep(const std::string& soffice, const std::string& folder, const char* format,
                 const std::string& input, const std::string& output, milliseconds step_limit,
                 const TInterruptWatch& interrupt, std::string& why) {
  // A lock file of the output's name that is there before the step is not
  // the step's own, and stays whatever happens.
  const std::string office_lock = OfficeLockFile(output);
  const bool stranger_lock = FileNameTaken(office_lock);
  std::string ended;
  const bool ran = RunAndWait(soffice, {"--convert-to", format, "--outdir", folder, input},
                              step_limit, ended, &interrupt);
  if (ran && HasContent(output)) {
    return true;
  }
  const std::string extension = std::string(".") + format;
  const std::string wrote = FileExists(output) ? "wrote an empty " : "wrote no ";
  // What a failed step wrote is incomplete (a full disk, a signal), and a
  // step that was ended leaves its lock file behind.
  RemoveFile(output);
  if (!stranger_lock) {
    RemoveFile(office_lock);
  }
  why = "converting to " + extension + ": soffice " + (ran ? wrote + extension : ended);
  return false;
}

}  // namespace

TConversionEnd ConvertToDocx(const std::string& soffice, const std::string& folder,
                             const std::string& html, const std::string& odt,
                             const std::string& docx, milliseconds step_limit,
                             milliseconds lock_limit, int& caught_signal, std::string& why) {
  why.clear();
  caught_signal = 0;
  const TInterruptWatch interrupt;
  const auto interrupted = [&interrupt, &caught_signal] {
    caught_signal = interrupt.Caught();
    return caught_signal != 0;
  };
  // soffice hands a conversion to an instance of the same user that is
  // already running, and that instance may end before doing it: conversions
  // take turns.
  TFileDescriptor lock;
  const TTurn turn = TakeConversionTurn(lock_limit, interrupt, lock);
  if (turn == TTurn::kInterrupted) {
    caught_signal = interrupt.Caught();
    return TConversionEnd::kInterrupted;
  }
  if (turn == TTurn::kTimeUp) {
    why = "another conversion held the lock for " + Seconds(lock_limit);
    return TConversionEnd::kFailed;
  }

  if (!ConvertStep(soffice, folder, "odt", html, odt, step_limit, interrupt, why) ||
      !ConvertStep(soffice, folder, "docx", odt, docx, step_limit, interrupt, why)) {
    if (interrupted()) {
      RemoveFile(docx);
      why.clear();
      return TConversionEnd::kInterrupted;
    }
    return TConversionEnd::kFailed;
  }
  RemoveFile(odt);
  // A signal that came as the second step ended still ends the run; the
  // document is complete and stays.
  return interrupted() ? TConversionEnd::kInterrupted : TConversionEnd::kConverted;
}

}  // namespace quorvel
