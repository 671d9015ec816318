// Whole runs of the built program, as a user starts it: `quorvel -o FOLDER/
// PAGE` as a child process, without soffice (PATH=/nonexistent), on the
// generated pages of 2,500 and 10,000 finishers in both layouts. For each
// page: the mean wall time, the minor page faults and the peak memory of the
// child, as the kernel accounts them to the parent (the child's resource
// usage, as wait4 reports it; RUSAGE_CHILDREN adds up the same numbers).
//
//   quorvel_bench_process [--runs N] [--program PATH]
//
// The program defaults to build/quorvel beside this benchmark's folder, and
// the pages are written by quorvel_bench_extract --write-pages beside it.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr const char* kPages[] = {"older-2500.html", "2026-2500.html", "older-10000.html",
                                  "2026-10000.html"};
constexpr int kDefaultRuns = 5;

struct Usage {
  double wall_ms = 0;
  double cpu_ms = 0;
  long minor_faults = 0;
  long peak_kib = 0;
};

// Runs `argv` as a child with standard output and error on /dev/null and
// PATH=/nonexistent; its usage into `usage`. False when it could not be run
// or did not end with status 0. The child is spawned, not forked: a fork
// would take page faults of its own, in this process's pages, before exec.
bool RunChild(const std::vector<std::string>& argv, Usage& usage) {
  std::vector<char*> args;
  for (const std::string& arg : argv) {
    args.push_back(const_cast<char*>(arg.c_str()));
  }
  args.push_back(nullptr);
  std::string path = "PATH=/nonexistent";
  char* const environment[] = {path.data(), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  const auto start = std::chrono::steady_clock::now();
  pid_t child = 0;
  const int spawned = posix_spawn(&child, args[0], &actions, nullptr, args.data(), environment);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) {
    return false;
  }
  int status = 0;
  rusage used{};
  if (wait4(child, &status, 0, &used) != child) {
    return false;
  }
  const auto end = std::chrono::steady_clock::now();
  const auto ms = [](const timeval& t) { return t.tv_sec * 1000.0 + t.tv_usec / 1000.0; };
  usage.wall_ms = std::chrono::duration<double, std::milli>(end - start).count();
  usage.cpu_ms = ms(used.ru_utime) + ms(used.ru_stime);
  usage.minor_faults = used.ru_minflt;
  usage.peak_kib = used.ru_maxrss;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Empties `folder` of what a run wrote, so that every run writes the same
// draft name.
void ClearFolder(const fs::path& folder) {
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(folder, error)) {
    fs::remove_all(entry.path(), error);
  }
}

}  // namespace

int main(int argc, char** argv) {
  int runs = kDefaultRuns;
  const fs::path self = fs::canonical("/proc/self/exe");
  fs::path program = self.parent_path().parent_path() / "quorvel";
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string_view option = argv[i];
    if (option == "--runs") {
      runs = std::max(1, std::atoi(argv[i + 1]));
    } else if (option == "--program") {
      program = argv[i + 1];
    }
  }
  if (!fs::exists(program)) {
    std::fprintf(stderr, "quorvel_bench_process: no program at %s\n", program.c_str());
    return 1;
  }
  std::string folder_template = (fs::temp_directory_path() / "quorvel-bench-XXXXXX").string();
  if (mkdtemp(folder_template.data()) == nullptr) {
    std::perror("quorvel_bench_process: mkdtemp");
    return 1;
  }
  const fs::path folder = folder_template;
  const fs::path pages = folder / "pages";
  const fs::path out = folder / "out";
  fs::create_directories(pages);
  fs::create_directories(out);
  Usage ignored;
  if (!RunChild({(self.parent_path() / "quorvel_bench_extract").string(), "--write-pages",
                 pages.string()},
                ignored)) {
    std::fprintf(stderr, "quorvel_bench_process: quorvel_bench_extract wrote no pages\n");
    fs::remove_all(folder);
    return 1;
  }
  std::printf("Whole runs of %s, mean of %d (PATH=/nonexistent)\n", program.c_str(), runs);
  std::printf("%-18s %10s %10s %12s %10s\n", "page", "wall ms", "cpu ms", "minor faults",
              "peak MB");
  int status = 0;
  for (const char* page : kPages) {
    Usage total;
    bool ok = true;
    for (int run = 0; run < runs && ok; ++run) {
      Usage usage;
      ok = RunChild({program.string(), "-o", out.string() + "/", (pages / page).string()}, usage);
      ClearFolder(out);
      total.wall_ms += usage.wall_ms;
      total.cpu_ms += usage.cpu_ms;
      total.minor_faults += usage.minor_faults;
      total.peak_kib += usage.peak_kib;
    }
    if (!ok) {
      std::printf("%-18s failed\n", page);
      status = 1;
      continue;
    }
    std::printf("%-18s %10.1f %10.1f %12.0f %10.1f\n", page, total.wall_ms / runs,
                total.cpu_ms / runs, static_cast<double>(total.minor_faults) / runs,
                static_cast<double>(total.peak_kib) / runs / 1024.0);
  }
  fs::remove_all(folder);
  return status;
}
