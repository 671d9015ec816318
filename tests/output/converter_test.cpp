#include "output/converter.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <thread>

#include "test_support.h"

extern char** environ;

namespace quorvel {
namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;

fs::path WriteScript(const testing::ScopedTempDir& dir, const std::string& name,
                     const std::string& body) {
  const auto path = dir.Write(name, "#!/bin/sh\n" + body);
  fs::permissions(path, fs::perms::owner_all);
  return path;
}

// Polls `done` for up to ten seconds.
bool WaitUntil(const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) {
      return false;
    }
    std::this_thread::sleep_for(milliseconds(20));
  }
  return true;
}

// Whether process `pid` exists and has not ended (a zombie has ended).
bool IsRunning(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(stat, line);
  const auto close = line.rfind(") ");
  return close != std::string::npos && line[close + 2] != 'Z' && line[close + 2] != 'X';
}

// The process IDs that hanging fake converters wrote to `file`, once it holds
// `lines` lines.
std::vector<pid_t> WaitForPids(const fs::path& file, std::size_t lines) {
  std::string text;
  WaitUntil([&] {
    text = testing::ReadFile(file);
    return std::count(text.begin(), text.end(), '\n') >= static_cast<long>(lines);
  });
  std::vector<pid_t> pids;
  std::istringstream in(text);
  for (pid_t pid = 0; in >> pid;) {
    pids.push_back(pid);
  }
  return pids;
}

void ExpectAllEnd(const std::vector<pid_t>& pids, const std::string& name) {
  EXPECT_FALSE(pids.empty()) << name;
  for (const pid_t pid : pids) {
    EXPECT_TRUE(WaitUntil([pid] { return !IsRunning(pid); })) << name << ": " << pid;
    if (IsRunning(pid)) {
      kill(pid, SIGKILL);  // a failed test leaves nothing running
    }
  }
}

// Starts quorvel on the bundled sample page with the environment of this
// process, its output discarded and the signals that end it at their
// defaults.
pid_t StartQuorvel(const fs::path& output) {
  const std::string page = (testing::SourceDir() / "examples/latestresults.html").string();
  std::vector<std::string> arguments = {QUORVEL_BINARY, "-o", output.string(), page};
  std::vector<char*> argv;
  for (auto& argument : arguments) {
    argv.push_back(argument.data());
  }
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGINT);
  sigaddset(&defaults, SIGTERM);
  sigaddset(&defaults, SIGHUP);
  sigaddset(&defaults, SIGQUIT);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
  pid_t pid = -1;
  posix_spawn(&pid, argv[0], &actions, &attributes, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  return pid;
}

int WaitStatus(pid_t pid) {
  int status = 0;
  waitpid(pid, &status, 0);
  return status;
}

TEST(FindExecutableOnPath, TakesTheFirstExecutableFileInPathOrder) {
  testing::ScopedTempDir dir;
  dir.Write("plain/soffice", "not executable");
  fs::create_directories(dir.path() / "folder/soffice");
  const auto first = WriteScript(dir, "first/soffice", "exit 0\n");
  const auto second = WriteScript(dir, "second/soffice", "exit 0\n");
  const auto in = [&](const char* leaf) { return (dir.path() / leaf).string(); };

  const struct {
    const char* name;
    std::string path;
    std::string expected;  // empty: not found
  } cases[] = {
      {"first executable wins", in("first") + ":" + in("second"), first.string()},
      {"plain file skipped", in("plain") + ":" + in("second"), second.string()},
      {"folder skipped", in("folder") + ":" + in("first"), first.string()},
      {"trailing slash", in("second") + "/", second.string()},
      {"empty entries", "::" + in("first") + ":", first.string()},
      {"none", in("plain") + ":" + in("folder"), ""},
      {"empty PATH", "", ""},
  };
  for (const auto& c : cases) {
    testing::ScopedEnv path("PATH", c.path.c_str());
    const auto found = FindExecutableOnPath("soffice");
    EXPECT_EQ(found.value_or(""), c.expected) << c.name;
  }
  testing::ScopedEnv no_path("PATH", nullptr);
  EXPECT_FALSE(FindExecutableOnPath("soffice").has_value());
}

TEST(RunAndWait, PassesArgumentsUnchangedAndWaits) {
  testing::ScopedTempDir dir;
  const auto record = dir.path() / "record";
  // Reading standard input ends at once on /dev/null; the file is complete
  // when RunAndWait returns because it waits for the program.
  const auto script = WriteScript(dir, "record.sh",
                                  "out=$1; shift\n"
                                  "cat >\"$out.stdin\"\n"
                                  "echo noise; echo noise >&2\n"
                                  "for a in \"$@\"; do printf '[%s]\\n' \"$a\"; done >\"$out\"\n");
  std::string why = "earlier";
  EXPECT_TRUE(RunAndWait(script.string(),
                         {record.string(), "two words", "", "$HOME", "*", "--x=\"q\""},
                         milliseconds(10000), why));
  EXPECT_EQ(why, "");
  EXPECT_EQ(testing::ReadFile(record), "[two words]\n[]\n[$HOME]\n[*]\n[--x=\"q\"]\n");
  EXPECT_EQ(testing::ReadFile(record.string() + ".stdin"), "");
}

TEST(RunAndWait, SaysHowTheProgramEnded) {
  testing::ScopedTempDir dir;
  dir.Write("not-executable", "#!/bin/sh\n");
  const struct {
    const char* name;
    std::string program;
    const char* why;  // "" when it succeeds
  } cases[] = {
      {"success", WriteScript(dir, "ok", "exit 0\n"), ""},
      {"exit status", WriteScript(dir, "three", "exit 3\n"), "ended with exit status 3"},
      {"signal", WriteScript(dir, "killed", "kill -KILL $$\n"), "was killed by signal 9"},
      {"time limit", WriteScript(dir, "slow", "exec sleep 30\n"),
       "reached the time limit of 0.3 s"},
      {"missing", (dir.path() / "missing").string(), "could not be started"},
      {"not executable", (dir.path() / "not-executable").string(), "could not be started"},
      {"no interpreter", dir.Write("bad", "#!/nonexistent/sh\n"), "could not be started"},
  };
  fs::permissions(dir.path() / "bad", fs::perms::owner_all);
  for (const auto& c : cases) {
    std::string why;
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(RunAndWait(c.program, {}, milliseconds(300), why), std::string(c.why).empty())
        << c.name;
    EXPECT_EQ(why, c.why) << c.name;
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5)) << c.name;
  }
}

// Nothing the program started outlives it: not after its time limit, when it
// ignores SIGTERM, nor when it leaves a child behind.
TEST(RunAndWait, EndsTheProgramsWholeGroup) {
  testing::ScopedTempDir dir;
  const auto pids = dir.path() / "pids";
  const struct {
    const char* name;
    const char* body;
    const char* why;
  } cases[] = {
      {"ignores SIGTERM", "trap '' TERM\nsleep 1000 &\necho $$ $! >\"$1\"\nwait\n",
       "reached the time limit of 0.5 s"},
      {"leaves a child", "sleep 1000 &\necho $! >\"$1\"\n", ""},
  };
  for (const auto& c : cases) {
    fs::remove(pids);
    const auto script = WriteScript(dir, "group.sh", c.body);
    std::string why;
    EXPECT_EQ(RunAndWait(script.string(), {pids.string()}, milliseconds(500), why),
              std::string(c.why).empty())
        << c.name;
    EXPECT_EQ(why, c.why) << c.name;
    ExpectAllEnd(WaitForPids(pids, 1), c.name);
  }
}

// The fake converter installed on PATH, logging its calls, with its lock in
// a folder of the test; runs of quorvel find no templates of the user.
class ConvertToDocxTest : public ::testing::Test {
 protected:
  ConvertToDocxTest()
      : path_("PATH", (bin_.path()).c_str()),
        log_("FAKE_SOFFICE_LOG", (dir_.path() / "soffice.log").c_str()),
        pids_("FAKE_SOFFICE_PIDS", (dir_.path() / "pids").c_str()),
        runtime_("XDG_RUNTIME_DIR", (dir_.path() / "run").c_str()),
        config_("XDG_CONFIG_HOME", (dir_.path() / "config").c_str()) {
    testing::InstallFakeSoffice(bin_.path());
    fs::create_directories(dir_.path() / "run");
    fs::create_directories(out());
  }

  fs::path out() const { return dir_.path() / "out"; }
  std::string Soffice() const { return (bin_.path() / "soffice").string(); }

  bool Convert(milliseconds step_limit, milliseconds lock_limit, std::string& why) {
    const std::string stem = (out() / "report").string();
    std::ofstream(stem + ".html") << "<p>draft</p>\n";
    return ConvertToDocx(Soffice(), out().string() + "/", stem + ".html", stem + ".odt",
                         stem + ".docx", step_limit, lock_limit, why);
  }

  testing::ScopedTempDir bin_;
  testing::ScopedTempDir dir_;
  testing::ScopedEnv path_, log_, pids_, runtime_, config_;
};

TEST_F(ConvertToDocxTest, EndsAHangingStepAtItsTimeLimit) {
  const struct {
    const char* fault;
    const char* why;
    std::vector<std::string> left;
  } cases[] = {
      {"odt:hang", "converting to .odt: soffice reached the time limit of 0.5 s", {"report.html"}},
      {"docx:stubborn",
       "converting to .docx: soffice reached the time limit of 0.5 s",
       {"report.html", "report.odt"}},
  };
  for (const auto& c : cases) {
    fs::remove_all(out());
    fs::create_directories(out());
    fs::remove(dir_.path() / "pids");
    testing::ScopedEnv fault("FAKE_SOFFICE_FAULT", c.fault);
    std::string why;
    EXPECT_FALSE(Convert(milliseconds(500), milliseconds(1000), why)) << c.fault;
    EXPECT_EQ(why, c.why) << c.fault;
    EXPECT_EQ(testing::FolderContent(out()), c.left) << c.fault;
    ExpectAllEnd(WaitForPids(dir_.path() / "pids", 1), c.fault);
  }
}

// The lock is a file of the user's runtime folder, else of the cache folder;
// a conversion waits while another run holds it.
TEST_F(ConvertToDocxTest, TakesTurnsOnALockFile) {
  const fs::path runtime = dir_.path() / "run", cache = dir_.path() / "cache",
                 home = dir_.path() / "home";
  const struct {
    const char* name;
    const char* runtime;
    const char* cache;
    fs::path lock;
  } cases[] = {
      {"runtime folder", runtime.c_str(), cache.c_str(), runtime / "quorvel/soffice.lock"},
      {"cache home", nullptr, cache.c_str(), cache / "quorvel/soffice.lock"},
      {"home", nullptr, nullptr, home / ".cache/quorvel/soffice.lock"},
  };
  testing::ScopedEnv home_name("HOME", home.c_str());
  for (const auto& c : cases) {
    testing::ScopedEnv runtime_name("XDG_RUNTIME_DIR", c.runtime);
    testing::ScopedEnv cache_name("XDG_CACHE_HOME", c.cache);
    fs::remove(dir_.path() / "soffice.log");
    std::string why;
    ASSERT_TRUE(Convert(milliseconds(10000), milliseconds(10000), why)) << c.name << why;
    struct stat info {};
    ASSERT_EQ(stat(c.lock.c_str(), &info), 0) << c.name;
    EXPECT_EQ(info.st_mode & 0777, 0600u) << c.name;

    const int held = open(c.lock.c_str(), O_RDWR);
    ASSERT_EQ(flock(held, LOCK_EX), 0) << c.name;
    fs::remove(dir_.path() / "soffice.log");
    EXPECT_FALSE(Convert(milliseconds(10000), milliseconds(300), why)) << c.name;
    EXPECT_EQ(why, "another conversion held the lock for 0.3 s") << c.name;
    EXPECT_FALSE(fs::exists(dir_.path() / "soffice.log")) << c.name;
    close(held);
  }

  // A link in the lock's place is not followed.
  fs::remove_all(runtime / "quorvel");
  fs::create_directories(runtime / "quorvel");
  fs::create_symlink(dir_.path() / "target", runtime / "quorvel/soffice.lock");
  std::string why;
  EXPECT_TRUE(Convert(milliseconds(10000), milliseconds(10000), why)) << why;
  EXPECT_FALSE(fs::exists(dir_.path() / "target"));
}

// Runs started together into one folder each get their document; the fake
// converter fails when it finds another one running. Without HOME and the
// XDG folders (cron, a service) the runs take turns on a lock in a folder of
// the user's own in /tmp.
TEST_F(ConvertToDocxTest, ParallelRunsEachGetTheirDocument) {
  testing::ScopedEnv busy("FAKE_SOFFICE_BUSY", (dir_.path() / "busy").c_str());
  const fs::path own_tmp = "/tmp/quorvel-" + std::to_string(geteuid());
  const struct {
    const char* name;
    bool bare;  // HOME and every XDG variable unset
    fs::path lock;
  } cases[] = {
      {"runtime folder", false, dir_.path() / "run/quorvel/soffice.lock"},
      {"no HOME and no XDG folders", true, own_tmp / "soffice.lock"},
  };
  for (const auto& c : cases) {
    fs::remove_all(out());
    fs::create_directories(out());
    std::vector<std::unique_ptr<testing::ScopedEnv>> unset;
    for (const char* name : {"HOME", "XDG_RUNTIME_DIR", "XDG_CACHE_HOME", "XDG_CONFIG_HOME"}) {
      if (c.bare) {
        unset.push_back(std::make_unique<testing::ScopedEnv>(name, nullptr));
      }
    }
    std::vector<pid_t> runs;
    for (int run = 1; run <= 4; ++run) {
      runs.push_back(StartQuorvel(out() / ("report-" + std::to_string(run) + ".html")));
    }
    for (const pid_t run : runs) {
      const int status = WaitStatus(run);
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << c.name << " " << status;
    }
    EXPECT_EQ(testing::FolderContent(out()),
              (std::vector<std::string>{"report-1.docx", "report-1.html", "report-2.docx",
                                        "report-2.html", "report-3.docx", "report-3.html",
                                        "report-4.docx", "report-4.html"}))
        << c.name;
    EXPECT_TRUE(fs::is_regular_file(c.lock)) << c.name;
  }
  struct stat info {};
  ASSERT_EQ(lstat(own_tmp.c_str(), &info), 0);
  EXPECT_TRUE(S_ISDIR(info.st_mode));
  EXPECT_EQ(info.st_mode & 07777, 0700u);
  EXPECT_EQ(info.st_uid, geteuid());
}

// A lock folder that another user could hold the lock in, or replace, is
// passed over for the next one, and a stranger's lock held there stalls
// nothing: the folder of the runtime variable, or the quorvel folder in it,
// belongs to another user, may be written by others, or is a link.
TEST_F(ConvertToDocxTest, PassesOverLockFoldersOthersCouldHold) {
  const fs::path runtime = dir_.path() / "shared", cache = dir_.path() / "cache",
                 elsewhere = dir_.path() / "elsewhere";
  const fs::path below = runtime / "quorvel";
  testing::ScopedEnv runtime_name("XDG_RUNTIME_DIR", runtime.c_str());
  testing::ScopedEnv cache_name("XDG_CACHE_HOME", cache.c_str());
  constexpr uid_t kNobody = 65534;
  const struct {
    const char* name;
    bool needs_root;  // to give a folder to another user
    std::function<void()> make;
  } cases[] = {
      {"folder of another user", true,
       [&] { ASSERT_EQ(chown(runtime.c_str(), kNobody, kNobody), 0); }},
      {"folder writable by all", false,
       [&] { fs::permissions(runtime, static_cast<fs::perms>(01777)); }},
      {"folder writable by the group", false,
       [&] { fs::permissions(runtime, static_cast<fs::perms>(0770)); }},
      {"quorvel folder of another user", true,
       [&] { ASSERT_EQ(chown(below.c_str(), kNobody, kNobody), 0); }},
      {"quorvel folder writable by the group", false,
       [&] { fs::permissions(below, static_cast<fs::perms>(0730)); }},
      {"quorvel folder is a link", false,
       [&] {
         fs::rename(below, elsewhere);
         fs::create_directory_symlink(elsewhere, below);
       }},
  };
  for (const auto& c : cases) {
    if (c.needs_root && geteuid() != 0) {
      continue;  // only root can give a folder away
    }
    for (const auto& folder : {runtime, cache, elsewhere}) {
      fs::remove_all(folder);
    }
    fs::create_directories(below);
    fs::permissions(runtime, fs::perms::owner_all);
    fs::permissions(below, fs::perms::owner_all);
    std::ofstream(below / "soffice.lock") << "";
    c.make();
    const int stranger = open((below / "soffice.lock").c_str(), O_RDWR);
    ASSERT_EQ(flock(stranger, LOCK_EX), 0) << c.name;

    std::string why;
    EXPECT_TRUE(Convert(milliseconds(10000), milliseconds(300), why)) << c.name << ": " << why;
    EXPECT_TRUE(fs::is_regular_file(cache / "quorvel/soffice.lock")) << c.name;
    close(stranger);
  }
}

// A step that is ended leaves LibreOffice's lock file for its output behind;
// that one is removed, while lock files that were there before the step, of
// its output's name or another, stay as they were.
TEST_F(ConvertToDocxTest, RemovesOnlyTheLockFileItsStepLeft) {
  const struct {
    const char* fault;
    std::vector<std::string> strangers;
    std::vector<std::string> left;
  } cases[] = {
      {"odt:hang", {".~lock.other.odt#"}, {".~lock.other.odt#", "report.html"}},
      {"odt:hang", {".~lock.report.odt#"}, {".~lock.report.odt#", "report.html"}},
      {"docx:stubborn",
       {".~lock.report.html#", ".~lock.report.odt#"},
       {".~lock.report.html#", ".~lock.report.odt#", "report.html", "report.odt"}},
      {"docx:crash", {".~lock.report.docx#"}, {".~lock.report.docx#", "report.html", "report.odt"}},
  };
  for (const auto& c : cases) {
    fs::remove_all(out());
    fs::create_directories(out());
    for (const auto& name : c.strangers) {
      std::ofstream(out() / name) << "a stranger's\n";
    }
    testing::ScopedEnv fault("FAKE_SOFFICE_FAULT", c.fault);
    std::string why;
    EXPECT_FALSE(Convert(milliseconds(500), milliseconds(1000), why)) << c.fault;
    EXPECT_EQ(testing::FolderContent(out()), c.left) << c.fault;
    for (const auto& name : c.strangers) {
      EXPECT_EQ(testing::ReadFile(out() / name), "a stranger's\n") << c.fault << " " << name;
    }
  }
}

// Ctrl-C, SIGTERM, a closed terminal (SIGHUP) or Ctrl-\ (SIGQUIT) during a
// conversion ends the converter and the run; the draft stays, with the .odt
// when the first step had finished, and neither an incomplete document nor
// the converter's lock file for it does.
TEST_F(ConvertToDocxTest, AnInterruptEndsTheConverterAndTheRun) {
  const struct {
    int signal;
    const char* fault;
    std::vector<std::string> left;
  } cases[] = {
      {SIGINT, "odt:hang", {"report.html"}},
      {SIGTERM, "odt:stubborn", {"report.html"}},
      {SIGTERM, "docx:hang", {"report.html", "report.odt"}},
      {SIGHUP, "odt:hang", {"report.html"}},
      {SIGHUP, "docx:stubborn", {"report.html", "report.odt"}},
      {SIGQUIT, "odt:stubborn", {"report.html"}},
      {SIGQUIT, "docx:hang", {"report.html", "report.odt"}},
  };
  // SIGQUIT would dump a core of the run.
  rlimit core{};
  getrlimit(RLIMIT_CORE, &core);
  const rlimit no_core{0, core.rlim_max};
  setrlimit(RLIMIT_CORE, &no_core);
  for (const auto& c : cases) {
    const std::string name = std::to_string(c.signal) + " " + c.fault;
    fs::remove_all(out());
    fs::create_directories(out());
    fs::remove(dir_.path() / "pids");
    testing::ScopedEnv fault("FAKE_SOFFICE_FAULT", c.fault);
    const pid_t run = StartQuorvel(out() / "report.html");
    const auto converters = WaitForPids(dir_.path() / "pids", 1);
    ASSERT_EQ(kill(run, c.signal), 0) << name;
    const int status = WaitStatus(run);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.signal) << name << " " << status;
    ExpectAllEnd(converters, name);
    EXPECT_EQ(testing::FolderContent(out()), c.left) << name;
  }
  setrlimit(RLIMIT_CORE, &core);
}

}  // namespace
}  // namespace quorvel
