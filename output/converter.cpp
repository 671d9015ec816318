#include "output/converter.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string_view>
#include <system_error>
#include <vector>

#include "output/conversion_lock.h"
#include "output/interrupt_watch.h"
#include "output/run_program.h"
#include "util/file_descriptor.h"
#include "util/new_file.h"

namespace quorvel {
namespace {

using std::chrono::milliseconds;

// The room a conversion needs on each file system it writes to: the copy of
// the draft, the .odt and the .docx are each no larger than the draft (both
// documents are compressed), and soffice writes temporary files beside them;
// four times the draft covers them, and the margin what soffice adds.
constexpr std::uintmax_t kRoomFactor = 4;
constexpr std::uintmax_t kRoomMargin = std::uintmax_t{1} << 20;

constexpr char kConversionCancelled[] = "the conversion was cancelled";

// The bytes that a writer without privileges may still use on the file
// system of `folder`; nothing when it cannot be told.
std::optional<std::uintmax_t> FreeRoom(const std::string& folder) {
  struct statvfs info {};
  if (statvfs(folder.c_str(), &info) != 0) {
    return std::nullopt;
  }
  return static_cast<std::uintmax_t>(info.f_bavail) * info.f_frsize;
}

// False only when the file system of `folder` is known to have less room
// than `needed` bytes.
bool HasRoom(const std::string& folder, std::uintmax_t needed) {
  const auto room = FreeRoom(folder);
  return !room || *room >= needed;
}

// The folder part of `path`, without its trailing "/".
std::string FolderOf(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

// Whether soffice takes `path` as it is: it reads --outdir as a URL and
// decodes "%XX" in it, so "My%20Reports" would write into "My Reports".
bool IsPlainPath(std::string_view path) {
  if (!path.starts_with('/')) {
    return false;
  }
  for (const char c : path) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                       c == '/' || c == '.' || c == '_' || c == '-';
    if (!plain) {
      return false;
    }
  }
  return true;
}

// A folder made for one conversion, which only this user may enter; it is
// removed with everything in it when the object ends.
class PrivateFolder {
 public:
  PrivateFolder() = default;
  ~PrivateFolder() {
    if (path_.empty()) {
      return;
    }
    // A converter that was just killed may still finish a call that adds a
    // file while the folder is being emptied: then the removal is repeated.
    std::error_code error;
    for (int attempt = 0; attempt < 3 && std::filesystem::exists(path_, error); ++attempt) {
      std::filesystem::remove_all(path_, error);
    }
  }
  PrivateFolder(const PrivateFolder&) = delete;
  PrivateFolder& operator=(const PrivateFolder&) = delete;

  // Makes the folder in the first of `bases` that takes it and whose path is
  // plain (IsPlainPath). 0, or the system's error of the last attempt.
  int Make(const std::vector<std::string>& bases) {
    int error = ENOENT;
    for (const auto& base : bases) {
      if (!IsPlainPath(base)) {
        continue;
      }
      std::string pattern = base + (base.ends_with('/') ? "" : "/") + "quorvel-convert-XXXXXX";
      if (mkdtemp(pattern.data()) != nullptr) {
        path_ = pattern;
        return 0;
      }
      error = errno;
    }
    return error;
  }

  // The folder's path with a trailing "/", as soffice's --outdir.
  std::string Path() const { return path_ + "/"; }

 private:
  std::string path_;
};

// Where the private folder may go, in order: the folder of the conversion
// lock, $TMPDIR, /tmp.
std::vector<std::string> PrivateFolderBases(const std::string& lock_folder) {
  std::vector<std::string> bases;
  if (!lock_folder.empty()) {
    bases.push_back(lock_folder);
  }
  if (const char* tmpdir = std::getenv("TMPDIR"); tmpdir != nullptr && tmpdir[0] != '\0') {
    bases.emplace_back(tmpdir);
  }
  bases.emplace_back("/tmp");
  return bases;
}

// Copies the regular file `from`, not followed through a link, into the new
// file `to` (CreateFileNamed). 0, or the system's error; a copy that fails
// is removed.
int CopyToNewFile(const std::string& from, const std::string& to) {
  FileDescriptor source(open(from.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
  struct stat info {};
  if (!source.IsOpen() || fstat(source.Get(), &info) != 0) {
    return errno;
  }
  if (!S_ISREG(info.st_mode)) {
    return EINVAL;
  }
  NewFile copy;
  std::string message;
  if (!CreateFileNamed(to, copy, message)) {
    return copy.Error();
  }
  char buffer[1 << 16];
  while (true) {
    const ssize_t got = read(source.Get(), buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) {
      continue;
    }
    if (got < 0) {
      return errno;
    }
    if (got == 0) {
      break;
    }
    if (!copy.Write(std::string_view(buffer, static_cast<std::size_t>(got)), message)) {
      return copy.Error();
    }
  }
  if (!copy.Close(message)) {
    return copy.Error();
  }
  copy.Keep();
  return 0;
}

// Moves the file `from` to the name `to`, never replacing what stands there.
// 0, or the system's error: EEXIST when anything stands at `to`.
int MoveToNewName(const std::string& from, const std::string& to) {
  int error =
      renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0 ? 0 : errno;
  // A file system that cannot rename without replacing can still link.
  if (error == EINVAL || error == ENOSYS) {
    error = link(from.c_str(), to.c_str()) == 0 ? 0 : errno;
  }
  if (error == 0 || error == EEXIST) {
    return error;
  }
  // Across file systems (EXDEV), or onto one that links no files.
  return CopyToNewFile(from, to);
}

// One conversion step in `folder`: soffice turns `input` into `output` of
// `format`. False with `why` when it does not count; `draft_size` tells how
// much room a step needs.
bool ConvertStep(const std::string& soffice, const std::string& folder, const char* format,
                 const std::string& input, const std::string& output, std::uintmax_t draft_size,
                 milliseconds step_limit, const InterruptWatch& interrupt, const CancelFlag* cancel,
                 std::string& why) {
  std::string ended;
  const bool ran = RunAndWait(soffice, {"--convert-to", format, "--outdir", folder, input},
                              step_limit, ended, &interrupt, cancel);
  struct stat info {};
  const bool written = lstat(output.c_str(), &info) == 0 && S_ISREG(info.st_mode);
  if (ran && written && info.st_size > 0) {
    return true;
  }
  const std::string extension = std::string(".") + format;
  why = "converting to " + extension + ": soffice " +
        (ran ? (written ? "wrote an empty " : "wrote no ") + extension : ended);
  // soffice says nothing of why it failed; a file system it filled is the
  // likely reason, and one that the user can remedy.
  if (!HasRoom(folder, draft_size + kRoomMargin)) {
    why += "; the disk is full";
  }
  return false;
}

}  // namespace

ConversionEnd ConvertToDocx(const std::string& soffice, const std::string& html,
                            const std::string& docx, milliseconds step_limit,
                            milliseconds lock_limit, int& caught_signal, std::string& why,
                            const JobControl* control) {
  why.clear();
  caught_signal = 0;
  const JobControl no_control;
  const JobControl& job = control != nullptr ? *control : no_control;
  const auto cancelled = [&job, &why] {
    if (!job.Cancelled()) {
      return false;
    }
    why = kConversionCancelled;
    return true;
  };
  if (cancelled()) {
    return ConversionEnd::kCancelled;
  }
  const InterruptWatch interrupt;
  const auto interrupted = [&interrupt, &caught_signal] {
    caught_signal = interrupt.Caught();
    return caught_signal != 0;
  };
  // soffice hands a conversion to an instance of the same user that is
  // already running, and that instance may end before doing it: conversions
  // take turns.
  FileDescriptor lock;
  std::string lock_folder;
  const Turn turn = TakeConversionTurn(lock_limit, interrupt, lock, lock_folder, job.cancel);
  if (turn == Turn::kInterrupted) {
    caught_signal = interrupt.Caught();
    return ConversionEnd::kInterrupted;
  }
  if (turn == Turn::kCancelled) {
    why = kConversionCancelled;
    return ConversionEnd::kCancelled;
  }
  if (turn == Turn::kTimeUp) {
    why = "another conversion held the lock for " + Seconds(lock_limit);
    return ConversionEnd::kFailed;
  }

  struct stat draft {};
  if (lstat(html.c_str(), &draft) != 0) {
    why = "copying the draft: " + SystemErrorText(errno);
    return ConversionEnd::kFailed;
  }
  const auto size = static_cast<std::uintmax_t>(draft.st_size);
  const std::uintmax_t needed = kRoomFactor * size + kRoomMargin;
  if (!HasRoom(FolderOf(html), needed)) {
    why = "the disk is full";
    return ConversionEnd::kFailed;
  }
  // Made after the watch, so that it is removed before a caught signal is
  // let through to end the program.
  PrivateFolder work;
  if (const int error = work.Make(PrivateFolderBases(lock_folder)); error != 0) {
    why = "making a folder to convert in: " + SystemErrorText(error);
    return ConversionEnd::kFailed;
  }
  const std::string folder = work.Path();
  if (!HasRoom(folder, needed)) {
    why = "the disk is full";
    return ConversionEnd::kFailed;
  }
  if (const int error = CopyToNewFile(html, folder + "draft.html"); error != 0) {
    why = "copying the draft: " + SystemErrorText(error);
    return ConversionEnd::kFailed;
  }
  const auto step = [&](JobStep job_step, const char* format, const char* from, const char* to) {
    job.Report(job_step);
    return ConvertStep(soffice, folder, format, folder + from, folder + to, size, step_limit,
                       interrupt, job.cancel, why);
  };
  if (!step(JobStep::kConvertingToOdt, "odt", "draft.html", "draft.odt") || cancelled() ||
      !step(JobStep::kConvertingToDocx, "docx", "draft.odt", "draft.docx")) {
    if (interrupted()) {
      why.clear();
      return ConversionEnd::kInterrupted;
    }
    return cancelled() ? ConversionEnd::kCancelled : ConversionEnd::kFailed;
  }
  if (interrupted()) {
    return ConversionEnd::kInterrupted;
  }
  // A cancel that came as soffice finished still leaves no document.
  if (cancelled()) {
    return ConversionEnd::kCancelled;
  }
  if (const int error = MoveToNewName(folder + "draft.docx", docx); error != 0) {
    if (interrupted()) {
      return ConversionEnd::kInterrupted;
    }
    why = error == EEXIST ? docx + " exists already"
                          : "writing " + docx + ": " + SystemErrorText(error);
    return ConversionEnd::kFailed;
  }
  // A signal that came during the move still ends the run; the document is
  // complete and stays.
  return interrupted() ? ConversionEnd::kInterrupted : ConversionEnd::kConverted;
}

}  // namespace quorvel
