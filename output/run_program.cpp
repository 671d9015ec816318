#include "output/run_program.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "util/file_descriptor.h"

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

// A regular file (links followed) that this process may execute.
bool IsExecutableFile(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(path.c_str(), X_OK) == 0;
}

// How a program is started: in a process group of its own, so that it and
// whatever it starts can be ended together, and a Ctrl-C at the terminal
// reaches quorvel alone, which then ends it; its standard streams on
// /dev/null; SIGXFSZ at its default, which quorvel ignores for itself.
class SpawnSettings {
 public:
  SpawnSettings() {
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

  ~SpawnSettings() {
    if (has_actions_) {
      posix_spawn_file_actions_destroy(&actions_);
    }
    if (has_attributes_) {
      posix_spawnattr_destroy(&attributes_);
    }
  }

  SpawnSettings(const SpawnSettings&) = delete;
  SpawnSettings& operator=(const SpawnSettings&) = delete;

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

enum class WaitEnd { kEnded, kTimeUp, kInterrupted, kCancelled };

// Waits until `child` ends, `deadline` passes, `interrupt`, when given,
// catches a signal, or `cancel`, when given, is set. `child_fd` is a pidfd
// of the child, or -1.
WaitEnd WaitForChild(pid_t child, int child_fd, Clock::time_point deadline,
                     const InterruptWatch* interrupt, const CancelFlag* cancel) {
  while (true) {
    if (HasEnded(child)) {
      return WaitEnd::kEnded;
    }
    if (interrupt != nullptr && interrupt->Caught() != 0) {
      return WaitEnd::kInterrupted;
    }
    if (cancel != nullptr && cancel->Cancelled()) {
      return WaitEnd::kCancelled;
    }
    const auto left = std::chrono::ceil<milliseconds>(deadline - Clock::now());
    if (left <= milliseconds::zero()) {
      return WaitEnd::kTimeUp;
    }
    const int cancel_fd = cancel != nullptr ? cancel->WakeFd() : -1;
    pollfd watched[3] = {{child_fd, POLLIN, 0},
                         {interrupt != nullptr ? interrupt->WakeFd() : -1, POLLIN, 0},
                         {cancel_fd, POLLIN, 0}};
    // A flag without a pipe is only seen by looking again.
    const bool looks_again = child_fd < 0 || (cancel != nullptr && cancel_fd < 0);
    const milliseconds nap = looks_again ? std::min(left, kPollInterval) : left;
    poll(watched, 3, static_cast<int>(std::min<milliseconds::rep>(nap.count(), 1 << 30)));
  }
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
    const std::string folder(folders.substr(0, colon));
    // An empty or relative entry ("", ".", "bin/..") would run a program of
    // whatever folder the run was started in.
    if (folder.starts_with('/')) {
      std::string candidate = folder + (folder.ends_with('/') ? "" : "/") + std::string(name);
      if (IsExecutableFile(candidate)) {
        return candidate;
      }
    }
    if (colon == std::string_view::npos) {
      return std::nullopt;
    }
    folders.remove_prefix(colon + 1);
  }
}

bool RunAndWait(const std::string& program, const std::vector<std::string>& arguments,
                milliseconds time_limit, std::string& why, const InterruptWatch* interrupt,
                const CancelFlag* cancel) {
  why = "could not be started";
  std::vector<char*> argv;
  argv.reserve(arguments.size() + 2);
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const auto& argument : arguments) {
    argv.push_back(const_cast<char*>(argument.c_str()));
  }
  argv.push_back(nullptr);

  const auto deadline = Clock::now() + time_limit;
  const pid_t child = SpawnSettings().Start(program, argv);
  if (child < 0) {
    return false;
  }
  // A descriptor that becomes readable when the child ends. The system call
  // is made directly: the C library's declaration lacks C linkage.
  const FileDescriptor child_fd(static_cast<int>(syscall(SYS_pidfd_open, child, 0)));
  const WaitEnd end = WaitForChild(child, child_fd.Get(), deadline, interrupt, cancel);
  if (end != WaitEnd::kEnded) {
    kill(-child, SIGTERM);
    WaitForChild(child, child_fd.Get(), Clock::now() + kGracePeriod, nullptr, nullptr);
  }
  // The child has ended or had its time; nothing of its group outlives it.
  kill(-child, SIGKILL);
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }

  if (end == WaitEnd::kTimeUp) {
    why = "reached the time limit of " + Seconds(time_limit);
  } else if (end == WaitEnd::kInterrupted) {
    why = "was interrupted by signal " + std::to_string(interrupt->Caught());
  } else if (end == WaitEnd::kCancelled) {
    why = "was cancelled";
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

}  // namespace quorvel
