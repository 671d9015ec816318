#include "output/converter.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace quorvel {
namespace {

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

bool RunAndWait(const std::string& program, const std::vector<std::string>& arguments) {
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
  const pid_t child = fork();
  if (child < 0) {
    close(report[0]);
    close(report[1]);
    return false;
  }
  if (child == 0) {
    close(report[0]);
    int error = 0;
    if (DiscardStandardStreams()) {
      execv(program.c_str(), argv.data());
    }
    error = errno;
    [[maybe_unused]] const auto written = write(report[1], &error, sizeof error);
    _exit(127);
  }
  close(report[1]);
  int exec_error = 0;
  ssize_t got = 0;
  do {
    got = read(report[0], &exec_error, sizeof exec_error);
  } while (got < 0 && errno == EINTR);
  close(report[0]);

  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  return got == 0;
}

}  // namespace quorvel
