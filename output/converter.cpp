#include "output/converter.h"

#include <fcntl.h>
#include <poll.h>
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

#include "util/handy.h"

namespace quorvel {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// How long a program that was told to end (SIGTERM) may take before its
// process group is killed.
constexpr milliseconds kGracePeriod{2000};
// How often a wait that has no descriptor to watch looks again.
constexpr milliseconds kPollInterval{50};

// While a conversion runs, SIGINT and SIGTERM are caught: the handler notes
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

// Catches SIGINT and SIGTERM for its lifetime, unless they are ignored (a run
// under nohup keeps ignoring them); restores the earlier handling after.
class TInterruptWatch {
 public:
  TInterruptWatch() {
    int wake[2];
    if (pipe2(wake, O_CLOEXEC | O_NONBLOCK) != 0) {
      return;
    }
    g_caught_signal = 0;
    g_wake_read = wake[0];
    g_wake_write = wake[1];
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

  ~TInterruptWatch() {
    for (std::size_t i = 0; i < std::size(kSignals); ++i) {
      if (installed_[i]) {
        sigaction(kSignals[i], &earlier_[i], nullptr);
      }
    }
    if (g_wake_read >= 0) {
      close(g_wake_read);
      close(g_wake_write);
      g_wake_read = -1;
      g_wake_write = -1;
    }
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
  static constexpr int kSignals[] = {SIGINT, SIGTERM};
  struct sigaction earlier_[std::size(kSignals)] {};
  bool installed_[std::size(kSignals)] = {};
};

// A regular file (links followed) that this process may execute.
bool IsExecutableFile(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(path.c_str(), X_OK) == 0;
}

// Points the standard streams of the child at /dev/null. Only calls that are
// safe between fork and exec.
bool DiscardStandardStreams() {
  const int null_device = open("/dev/null", O_RDWR);
  if (null_device < 0) {
    return false;
  }
  for (int stream = 0; stream <= 2; ++stream) {
    if (dup2(null_device, stream) < 0) {
      return false;
    }
  }
  if (null_device > 2) {
    close(null_device);
  }
  return true;
}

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

// The user's folders that may hold the conversion lock, in order of choice.
std::vector<std::filesystem::path> LockFolders() {
  std::vector<std::filesystem::path> folders;
  const auto add = [&folders](const char* base, const char* below) {
    if (base != nullptr && base[0] == '/') {
      folders.push_back(std::filesystem::path(base) / below / "quorvel");
    }
  };
  add(std::getenv("XDG_RUNTIME_DIR"), "");
  add(std::getenv("XDG_CACHE_HOME"), "");
  add(std::getenv("HOME"), ".cache");
  return folders;
}

// Opens the conversion lock file, creating it and its folder as needed;
// -1 when no folder allows it. A link in its place is not followed.
int OpenLockFile() {
  for (const auto& folder : LockFolders()) {
    std::error_code error;
    std::filesystem::create_directories(folder.parent_path(), error);
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
      continue;
    }
    const auto file = folder / "soffice.lock";
    const int lock = open(file.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (lock >= 0) {
      return lock;
    }
  }
  return -1;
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
  // Everything the child needs is built before fork: between fork and exec
  // only async-signal-safe calls are allowed.
  std::vector<char*> argv;
  argv.reserve(arguments.size() + 2);
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const auto& argument : arguments) {
    argv.push_back(const_cast<char*>(argument.c_str()));
  }
  argv.push_back(nullptr);

  // The child reports a failed exec through this pipe; a successful exec
  // closes it unwritten.
  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) {
    return false;
  }
  const auto deadline = Clock::now() + time_limit;
  const pid_t child = fork();
  if (child < 0) {
    close(report[0]);
    close(report[1]);
    return false;
  }
  if (child == 0) {
    close(report[0]);
    // A group of its own: it and whatever it starts can be ended together,
    // and a Ctrl-C at the terminal reaches quorvel alone, which then ends it.
    setpgid(0, 0);
    int error = 0;
    if (DiscardStandardStreams()) {
      execv(program.c_str(), argv.data());
    }
    error = errno;
    [[maybe_unused]] const auto written = write(report[1], &error, sizeof error);
    _exit(127);
  }
  // Also here, so that the group exists whichever of the two runs first.
  setpgid(child, child);
  close(report[1]);
  int exec_error = 0;
  ssize_t got = 0;
  do {
    got = read(report[0], &exec_error, sizeof exec_error);
  } while (got < 0 && errno == EINTR);
  close(report[0]);

  // A descriptor that becomes readable when the child ends. The system call
  // is made directly: the C library's declaration lacks C linkage.
  const int child_fd = got == 0 ? static_cast<int>(syscall(SYS_pidfd_open, child, 0)) : -1;
  const TWaitEnd end =
      got == 0 ? WaitForChild(child, child_fd, deadline, g_wake_read >= 0) : TWaitEnd::kEnded;
  if (end != TWaitEnd::kEnded) {
    kill(-child, SIGTERM);
    WaitForChild(child, child_fd, Clock::now() + kGracePeriod, false);
  }
  // The child has ended or had its time; nothing of its group outlives it.
  kill(-child, SIGKILL);
  if (child_fd >= 0) {
    close(child_fd);
  }
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }

  if (got != 0) {
    return false;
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
  struct TLockFile {
    int fd = OpenLockFile();
    ~TLockFile() {
      if (fd >= 0) {
        close(fd);
      }
    }
  } lock;
  if (lock.fd >= 0) {
    const TTurn turn = TakeTurn(lock.fd, lock_limit);
    if (turn == TTurn::kInterrupted) {
      watch.EndProgram();
    }
    if (turn == TTurn::kTimeUp) {
      why = "another conversion held the lock for " + Seconds(lock_limit);
      return false;
    }
  }

  const auto step = [&](const char* format, const std::string& input, const std::string& output) {
    std::string ended;
    const bool ran = RunAndWait(soffice, {"--convert-to", format, "--outdir", folder, input},
                                step_limit, ended);
    if (ran && FileExists(output)) {
      return true;
    }
    // What a failed step wrote is incomplete (a full disk, a signal).
    RemoveFile(output);
    if (TInterruptWatch::Caught() != 0) {
      RemoveFile(docx);
      watch.EndProgram();
    }
    why = std::string("converting to .") + format + ": soffice " +
          (ran ? std::string("wrote no .") + format : ended);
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
