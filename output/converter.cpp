#include "output/converter.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <system_error>

#include "util/file_descriptor.h"
#include "util/handy.h"

extern char** environ;

namespace quorvel {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// How long a program that was told to end (SIGTERM) may take before its
// process group is killed.
constexpr milliseconds kGracePeriod{2000};
// How often a wait that has no descriptor to watch looks again.
constexpr milliseconds kPollInterval{50};

// The signals that end a run during a conversion only after the converter's
// process group has ended and the incomplete document is removed: Ctrl-C,
// kill, a closed terminal, Ctrl-\.
constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// While a conversion runs, the ending signals are caught: the handler notes
// the signal and writes a byte to the wake pipe, whose reading end the
// waiting loops watch. g_wake_read is -1 outside a conversion.
volatile sig_atomic_t g_caught_signal = 0;
volatile sig_atomic_t g_wake_write = -1;
int g_wake_read = -1;

extern "C" void NoteSignal(int signal_number) {
  const int saved_errno = errno;
  g_caught_signal = signal_number;
  const char byte = 1;
  [[maybe_unused]] const auto written = write(g_wake_write, &byte, 1);
  errno = saved_errno;
}

// Catches the ending signals for its lifetime, unless they are ignored (a run
// under nohup keeps ignoring them); restores the earlier handling after.
class TInterruptWatch {
 public:
  TInterruptWatch() {
    int wake[2];
    if (pipe2(wake, O_CLOEXEC | O_NONBLOCK) != 0) {
      return;
    }
    wake_read_ = TFileDescriptor(wake[0]);
    wake_write_ = TFileDescriptor(wake[1]);
    g_caught_signal = 0;
    g_wake_read = wake_read_.Get();
    g_wake_write = wake_write_.Get();
    struct sigaction action {};
    action.sa_handler = NoteSignal;
    sigemptyset(&action.sa_mask);
    // No SA_RESTART: a blocking call returns at once with EINTR.
    action.sa_flags = 0;
    for (std::size_t i = 0; i < std::size(kEndingSignals); ++i) {
      sigaction(kEndingSignals[i], nullptr, &earlier_[i]);
      if (earlier_[i].sa_handler != SIG_IGN) {
        sigaction(kEndingSignals[i], &action, nullptr);
        installed_[i] = true;
      }
    }
  }

  ~TInterruptWatch() {
    for (std::size_t i = 0; i < std::size(kEndingSignals); ++i) {
      if (installed_[i]) {
        sigaction(kEndingSignals[i], &earlier_[i], nullptr);
      }
    }
    // The handler is gone: the pipe may close.
    g_wake_read = -1;
    g_wake_write = -1;
  }

  TInterruptWatch(const TInterruptWatch&) = delete;
  TInterruptWatch& operator=(const TInterruptWatch&) = delete;

  static int Caught() { return g_caught_signal; }

  // Ends the program as the caught signal would have ended it.
  [[noreturn]] void EndProgram() {
    const int signal_number = g_caught_signal;
    std::cout.flush();
    std::cerr.flush();
    std::fflush(nullptr);
    std::signal(signal_number, SIG_DFL);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal_number);
    sigprocmask(SIG_UNBLOCK, &only, nullptr);
    std::raise(signal_number);
    std::_Exit(128 + signal_number);
  }

 private:
  TFileDescriptor wake_read_, wake_write_;
  struct sigaction earlier_[std::size(kEndingSignals)]{};
  bool installed_[std::size(kEndingSignals)] = {};
};

// A regular file (links followed) that this process may execute.
bool IsExecutableFile(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(path.c_str(), X_OK) == 0;
}

// A regular file (links followed) that holds at least one byte.
bool HasContent(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0;
}

// How a program is started: in a process group of its own, so that it and
// whatever it starts can be ended together, and a Ctrl-C at the terminal
// reaches quorvel alone, which then ends it; its standard streams on
// /dev/null; SIGXFSZ at its default, which quorvel ignores for itself.
class TSpawnSettings {
 public:
  TSpawnSettings() {
    has_actions_ = posix_spawn_file_actions_init(&actions_) == 0;
    has_attributes_ = posix_spawnattr_init(&attributes_) == 0;
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGXFSZ);
    ready_ =
        has_actions_ && has_attributes_ &&
        posix_spawn_file_actions_addopen(&actions_, 0, "/dev/null", O_RDONLY, 0) == 0 &&
        posix_spawn_file_actions_addopen(&actions_, 1, "/dev/null", O_WRONLY, 0) == 0 &&
        posix_spawn_file_actions_addopen(&actions_, 2, "/dev/null", O_WRONLY, 0) == 0 &&
        posix_spawnattr_setpgroup(&attributes_, 0) == 0 &&
        posix_spawnattr_setsigdefault(&attributes_, &defaults) == 0 &&
        posix_spawnattr_setflags(&attributes_, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF) == 0;
  }

  ~TSpawnSettings() {
    if (has_actions_) {
      posix_spawn_file_actions_destroy(&actions_);
    }
    if (has_attributes_) {
      posix_spawnattr_destroy(&attributes_);
    }
  }

  TSpawnSettings(const TSpawnSettings&) = delete;
  TSpawnSettings& operator=(const TSpawnSettings&) = delete;

  // Starts `program` with `argv` and this process's environment; the child's
  // ID, or -1 when it could not be started (posix_spawn reports a failed exec
  // too).
  pid_t Start(const std::string& program, const std::vector<char*>& argv) {
    pid_t child = -1;
    if (!ready_ ||
        posix_spawn(&child, program.c_str(), &actions_, &attributes_, argv.data(), environ) != 0) {
      return -1;
    }
    return child;
  }

 private:
  bool has_actions_ = false, has_attributes_ = false, ready_ = false;
  posix_spawn_file_actions_t actions_;
  posix_spawnattr_t attributes_;
};

// Whether `child` has ended; it is left unreaped, so that its process ID, and
// with it the ID of its process group, cannot be taken by another process.
bool HasEnded(pid_t child) {
  siginfo_t info{};
  return waitid(P_PID, child, &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == child;
}

enum class TWaitEnd { kEnded, kTimeUp, kInterrupted };

// Waits until `child` ends, `deadline` passes, or, when `interruptible`, a
// signal is caught. `child_fd` is a pidfd of the child, or -1.
TWaitEnd WaitForChild(pid_t child, int child_fd, Clock::time_point deadline, bool interruptible) {
  while (true) {
    if (HasEnded(child)) {
      return TWaitEnd::kEnded;
    }
    if (interruptible && TInterruptWatch::Caught() != 0) {
      return TWaitEnd::kInterrupted;
    }
    const auto left = std::chrono::ceil<milliseconds>(deadline - Clock::now());
    if (left <= milliseconds::zero()) {
      return TWaitEnd::kTimeUp;
    }
    pollfd watched[2] = {{child_fd, POLLIN, 0}, {interruptible ? g_wake_read : -1, POLLIN, 0}};
    const milliseconds nap = child_fd >= 0 ? left : std::min(left, kPollInterval);
    poll(watched, 2, static_cast<int>(std::min<milliseconds::rep>(nap.count(), 1 << 30)));
  }
}

std::string Seconds(milliseconds duration) {
  const auto count = duration.count();
  char text[32];
  if (count % 1000 == 0) {
    std::snprintf(text, sizeof text, "%lld s", static_cast<long long>(count / 1000));
  } else {
    std::snprintf(text, sizeof text, "%.3g s", static_cast<double>(count) / 1000.0);
  }
  return text;
}

// A folder that may hold the conversion lock: `base`, and in it `below`
// unless that is empty.
struct TLockPlace {
  std::filesystem::path base;
  const char* below;
};

// The places for the conversion lock, in order of choice: the user's runtime
// folder, cache folder or ~/.cache, and last a folder of the user's own in
// /tmp, which a run without HOME and the XDG folders (cron, a service) takes.
std::vector<TLockPlace> LockPlaces() {
  std::vector<TLockPlace> places;
  const auto add = [&places](const char* base, const char* below) {
    if (base == nullptr || base[0] != '/') {
      return;
    }
    // Without a trailing "/", which would make opening it follow a link.
    std::filesystem::path folder = std::filesystem::path(base) / below;
    while (!folder.has_filename() && folder.has_relative_path()) {
      folder = folder.parent_path();
    }
    places.push_back({folder, "quorvel"});
  };
  add(std::getenv("XDG_RUNTIME_DIR"), "");
  add(std::getenv("XDG_CACHE_HOME"), "");
  add(std::getenv("HOME"), ".cache");
  places.push_back({"/tmp/quorvel-" + std::to_string(geteuid()), ""});
  return places;
}

// Opens the folder `name` in the folder `at` (AT_FDCWD: the current one),
// creating it with mode 0700 when it is missing. Only a folder of this user
// that no one else may write to is used: another user could otherwise hold
// the lock, or put their own in its place. A link at the name is not
// followed. Holds none when the folder cannot be used.
TFileDescriptor OpenOwnFolder(int at, const char* name) {
  if (mkdirat(at, name, 0700) != 0 && errno != EEXIST) {
    return {};
  }
  TFileDescriptor folder(openat(at, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  struct stat info {};
  if (!folder.IsOpen() || fstat(folder.Get(), &info) != 0 || info.st_uid != geteuid() ||
      (info.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
    return {};
  }
  return folder;
}

// Opens the conversion lock file soffice.lock in the first place that allows
// it, creating it and its folders as needed; holds none when no place does.
TFileDescriptor OpenLockFile() {
  for (const auto& place : LockPlaces()) {
    std::error_code error;
    std::filesystem::create_directories(place.base.parent_path(), error);
    TFileDescriptor folder = OpenOwnFolder(AT_FDCWD, place.base.c_str());
    if (folder.IsOpen() && place.below[0] != '\0') {
      folder = OpenOwnFolder(folder.Get(), place.below);
    }
    if (!folder.IsOpen()) {
      continue;
    }
    TFileDescriptor lock(
        openat(folder.Get(), "soffice.lock", O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (lock.IsOpen()) {
      return lock;
    }
  }
  return {};
}

enum class TTurn { kTaken, kTimeUp, kInterrupted };

// Waits, at most `limit`, until `lock` is ours. A file system that cannot
// lock counts as taken: the conversion then runs as it would alone.
TTurn TakeTurn(int lock, milliseconds limit) {
  const auto deadline = Clock::now() + limit;
  while (flock(lock, LOCK_EX | LOCK_NB) != 0) {
    if (errno != EWOULDBLOCK && errno != EINTR) {
      return TTurn::kTaken;
    }
    if (TInterruptWatch::Caught() != 0) {
      return TTurn::kInterrupted;
    }
    if (Clock::now() >= deadline) {
      return TTurn::kTimeUp;
    }
    pollfd watched{g_wake_read, POLLIN, 0};
    poll(&watched, 1, static_cast<int>(kPollInterval.count()));
  }
  return TTurn::kTaken;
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

}  // namespace

std::optional<std::string> FindExecutableOnPath(std::string_view name) {
  const char* path = std::getenv("PATH");
  if (path == nullptr || name.empty()) {
    return std::nullopt;
  }
  std::string_view folders(path);
  while (true) {
    const auto colon = folders.find(':');
    std::string folder(folders.substr(0, colon));
    // An empty entry of PATH stands for the current folder.
    if (folder.empty()) {
      folder = ".";
    }
    std::string candidate = folder + (folder.ends_with('/') ? "" : "/") + std::string(name);
    if (IsExecutableFile(candidate)) {
      return candidate;
    }
    if (colon == std::string_view::npos) {
      return std::nullopt;
    }
    folders.remove_prefix(colon + 1);
  }
}

bool RunAndWait(const std::string& program, const std::vector<std::string>& arguments,
                milliseconds time_limit, std::string& why) {
  why = "could not be started";
  std::vector<char*> argv;
  argv.reserve(arguments.size() + 2);
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const auto& argument : arguments) {
    argv.push_back(const_cast<char*>(argument.c_str()));
  }
  argv.push_back(nullptr);

  const auto deadline = Clock::now() + time_limit;
  const pid_t child = TSpawnSettings().Start(program, argv);
  if (child < 0) {
    return false;
  }
  // A descriptor that becomes readable when the child ends. The system call
  // is made directly: the C library's declaration lacks C linkage.
  const TFileDescriptor child_fd(static_cast<int>(syscall(SYS_pidfd_open, child, 0)));
  const TWaitEnd end = WaitForChild(child, child_fd.Get(), deadline, g_wake_read >= 0);
  if (end != TWaitEnd::kEnded) {
    kill(-child, SIGTERM);
    WaitForChild(child, child_fd.Get(), Clock::now() + kGracePeriod, false);
  }
  // The child has ended or had its time; nothing of its group outlives it.
  kill(-child, SIGKILL);
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }

  if (end == TWaitEnd::kTimeUp) {
    why = "reached the time limit of " + Seconds(time_limit);
  } else if (end == TWaitEnd::kInterrupted) {
    why = "was interrupted by signal " + std::to_string(TInterruptWatch::Caught());
  } else if (WIFSIGNALED(status)) {
    why = "was killed by signal " + std::to_string(WTERMSIG(status));
  } else if (WEXITSTATUS(status) != 0) {
    why = "ended with exit status " + std::to_string(WEXITSTATUS(status));
  } else {
    why.clear();
    return true;
  }
  return false;
}

bool ConvertToDocx(const std::string& soffice, const std::string& folder, const std::string& html,
                   const std::string& odt, const std::string& docx, milliseconds step_limit,
                   milliseconds lock_limit, std::string& why) {
  why.clear();
  TInterruptWatch watch;
  // soffice hands a conversion to an instance of the same user that is
  // already running, and that instance may end before doing it: conversions
  // take turns. The lock is released when its descriptor is closed.
  const TFileDescriptor lock = OpenLockFile();
  if (lock.IsOpen()) {
    const TTurn turn = TakeTurn(lock.Get(), lock_limit);
    if (turn == TTurn::kInterrupted) {
      watch.EndProgram();
    }
    if (turn == TTurn::kTimeUp) {
      why = "another conversion held the lock for " + Seconds(lock_limit);
      return false;
    }
  }

  const auto step = [&](const char* format, const std::string& input, const std::string& output) {
    // A lock file of the output's name that is there before the step is not
    // the step's own, and stays whatever happens.
    const std::string office_lock = OfficeLockFile(output);
    const bool stranger_lock = FileNameTaken(office_lock);
    std::string ended;
    const bool ran =
        RunAndWait(soffice, {"--convert-to", format, "--outdir", folder, input}, step_limit, ended);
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
    if (TInterruptWatch::Caught() != 0) {
      RemoveFile(docx);
      watch.EndProgram();
    }
    why = "converting to " + extension + ": soffice " + (ran ? wrote + extension : ended);
    return false;
  };
  if (!step("odt", html, odt) || !step("docx", odt, docx)) {
    return false;
  }
  RemoveFile(odt);
  // A signal that came as the second step ended still ends the program; the
  // document is complete and stays.
  if (TInterruptWatch::Caught() != 0) {
    watch.EndProgram();
  }
  return true;
}

}  // namespace quorvel
