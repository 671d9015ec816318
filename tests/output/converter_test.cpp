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

#include "output/conversion_lock.h"
#include "processes.h"
#include "test_support.h"

extern char** environ;

namespace quorvel {
namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;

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
  // The folder of the conversion lock, where the private folders go.
  fs::path lock_folder() const { return dir_.path() / "run/quorvel"; }
  std::string Soffice() const { return (bin_.path() / "soffice").string(); }

  bool Convert(milliseconds step_limit, milliseconds lock_limit, std::string& why) {
    const std::string stem = (out() / "report").string();
    std::ofstream(stem + ".html") << "<p>draft</p>\n";
    int caught_signal = -1;
    const ConversionEnd end = ConvertToDocx(Soffice(), stem + ".html", stem + ".docx", step_limit,
                                            lock_limit, caught_signal, why);
    EXPECT_NE(end, ConversionEnd::kInterrupted);
    EXPECT_EQ(caught_signal, 0);
    return end == ConversionEnd::kConverted;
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
       {"report.html"}},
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
    EXPECT_EQ(testing::FolderContent(lock_folder()), std::vector<std::string>{"soffice.lock"})
        << c.fault;
    testing::ExpectAllEnd(testing::WaitForPids(dir_.path() / "pids", 1), c.fault);
  }
}

// While another run holds the lock, the conversion waits for it, and says
// so when the wait is over; soffice does not run.
TEST_F(ConvertToDocxTest, SaysWhenAnotherRunHeldTheLock) {
  std::string why;
  ASSERT_TRUE(Convert(milliseconds(10000), milliseconds(10000), why)) << why;
  const InterruptWatch interrupt;
  FileDescriptor held;
  std::string lock_folder;
  ASSERT_EQ(TakeConversionTurn(milliseconds(1000), interrupt, held, lock_folder), Turn::kTaken);
  fs::remove(dir_.path() / "soffice.log");
  EXPECT_FALSE(Convert(milliseconds(10000), milliseconds(300), why));
  EXPECT_EQ(why, "another conversion held the lock for 0.3 s");
  EXPECT_FALSE(fs::exists(dir_.path() / "soffice.log"));
}

// A signal during a conversion ends the converter and hands the signal back
// instead of ending the program; what the steps wrote is gone.
TEST_F(ConvertToDocxTest, HandsBackTheSignalThatInterruptedIt) {
  const struct {
    int signal;
    const char* fault;
    std::vector<std::string> left;
  } cases[] = {
      {SIGINT, "odt:hang", {"report.html"}},
      {SIGTERM, "docx:stubborn", {"report.html"}},
  };
  for (const auto& c : cases) {
    fs::remove_all(out());
    fs::create_directories(out());
    fs::remove(dir_.path() / "pids");
    testing::ScopedEnv fault("FAKE_SOFFICE_FAULT", c.fault);
    std::thread sender([&] {
      testing::WaitForPids(dir_.path() / "pids", 1);
      kill(getpid(), c.signal);
    });
    const std::string stem = (out() / "report").string();
    std::ofstream(stem + ".html") << "<p>draft</p>\n";
    int caught_signal = 0;
    std::string why = "earlier";
    EXPECT_EQ(ConvertToDocx(Soffice(), stem + ".html", stem + ".docx", milliseconds(10000),
                            milliseconds(10000), caught_signal, why),
              ConversionEnd::kInterrupted)
        << c.fault;
    sender.join();
    EXPECT_EQ(caught_signal, c.signal) << c.fault;
    EXPECT_EQ(why, "") << c.fault;
    EXPECT_EQ(testing::FolderContent(out()), c.left) << c.fault;
    EXPECT_EQ(testing::FolderContent(lock_folder()), std::vector<std::string>{"soffice.lock"})
        << c.fault;
    testing::ExpectAllEnd(testing::WaitForPids(dir_.path() / "pids", 1), c.fault);
  }
}

// The job's control hears of each step; a cancel, before or during a step,
// ends soffice and leaves no document, only the draft, and the job goes on.
TEST_F(ConvertToDocxTest, TellsItsStepsAndHeedsACancel) {
  const struct {
    const char* name;
    const char* fault;  // the step that hangs, where the cancel comes
    ConversionEnd end;
    std::vector<JobStep> steps;
  } cases[] = {
      {"converted",
       "",
       ConversionEnd::kConverted,
       {JobStep::kConvertingToOdt, JobStep::kConvertingToDocx}},
      {"cancelled before", nullptr, ConversionEnd::kCancelled, {}},
      {"cancelled in the first step",
       "odt:hang",
       ConversionEnd::kCancelled,
       {JobStep::kConvertingToOdt}},
      {"cancelled in the second step",
       "docx:stubborn",
       ConversionEnd::kCancelled,
       {JobStep::kConvertingToOdt, JobStep::kConvertingToDocx}},
  };
  for (const auto& c : cases) {
    fs::remove_all(out());
    fs::create_directories(out());
    fs::remove(dir_.path() / "pids");
    fs::remove(dir_.path() / "soffice.log");
    testing::ScopedEnv fault("FAKE_SOFFICE_FAULT", c.fault);
    CancelFlag cancel;
    std::vector<JobStep> steps;
    JobControl control{[&](JobStep step) { steps.push_back(step); }, &cancel};
    if (c.fault == nullptr) {
      cancel.Cancel();
    }
    std::thread canceller([&] {
      if (c.fault != nullptr && c.fault[0] != '\0') {
        testing::WaitForPids(dir_.path() / "pids", 1);
        cancel.Cancel();
      }
    });
    const std::string stem = (out() / "report").string();
    std::ofstream(stem + ".html") << "<p>draft</p>\n";
    int caught_signal = -1;
    std::string why;
    EXPECT_EQ(ConvertToDocx(Soffice(), stem + ".html", stem + ".docx", milliseconds(10000),
                            milliseconds(10000), caught_signal, why, &control),
              c.end)
        << c.name;
    canceller.join();
    EXPECT_EQ(caught_signal, 0) << c.name;
    EXPECT_EQ(steps, c.steps) << c.name;
    if (c.end == ConversionEnd::kCancelled) {
      EXPECT_EQ(why, "the conversion was cancelled") << c.name;
      EXPECT_EQ(testing::FolderContent(out()), std::vector<std::string>{"report.html"}) << c.name;
    }
    EXPECT_EQ(testing::FolderContent(lock_folder()), std::vector<std::string>{"soffice.lock"})
        << c.name;
    if (c.fault == nullptr) {
      EXPECT_FALSE(fs::exists(dir_.path() / "soffice.log")) << c.name;
    } else if (c.fault[0] != '\0') {
      testing::ExpectAllEnd(testing::WaitForPids(dir_.path() / "pids", 1), c.name);
    }
  }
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

// soffice works only in a folder of its own, in the lock's folder or, when
// that path holds what soffice would decode ("%20"), in $TMPDIR, on plain
// names; the folder is gone afterwards, converted or not, and lock files
// beside the draft, as LibreOffice names them, stay untouched.
TEST_F(ConvertToDocxTest, ConvertsInAFolderOfItsOwn) {
  const fs::path tmp = dir_.path() / "tmp", odd_runtime = dir_.path() / "run%20x";
  fs::create_directories(tmp);
  fs::create_directories(odd_runtime);
  testing::ScopedEnv tmpdir("TMPDIR", tmp.c_str());
  const std::vector<std::string> strangers = {".~lock.report.docx#", ".~lock.report.odt#"};
  const struct {
    const char* name;
    fs::path runtime;
    fs::path base;  // where the private folder goes
    const char* fault;
  } cases[] = {
      {"converted", dir_.path() / "run", lock_folder(), nullptr},
      {"runtime folder soffice would decode", odd_runtime, tmp, nullptr},
      {"second step crashed", dir_.path() / "run", lock_folder(), "docx:crash"},
      {"first step hung", dir_.path() / "run", lock_folder(), "odt:hang"},
  };
  for (const auto& c : cases) {
    fs::remove_all(out());
    fs::create_directories(out());
    fs::remove(dir_.path() / "soffice.log");
    for (const auto& name : strangers) {
      std::ofstream(out() / name) << "a stranger's\n";
    }
    testing::ScopedEnv runtime("XDG_RUNTIME_DIR", c.runtime.c_str());
    testing::ScopedEnv fault("FAKE_SOFFICE_FAULT", c.fault);
    std::string why;
    const bool converted = Convert(milliseconds(500), milliseconds(1000), why);
    EXPECT_EQ(converted, c.fault == nullptr) << c.name << ": " << why;

    std::istringstream log(testing::ReadFile(dir_.path() / "soffice.log"));
    std::vector<std::string> calls;
    for (std::string line; std::getline(log, line);) {
      calls.push_back(line);
    }
    ASSERT_GE(calls.size(), 6u) << c.name;
    const std::string folder = calls[3];
    EXPECT_TRUE(folder.starts_with(c.base.string() + "/quorvel-convert-")) << c.name << folder;
    std::vector<std::string> expected = {"--convert-to",        "odt", "--outdir", folder,
                                         folder + "draft.html", "--"};
    if (c.fault == nullptr || c.fault[0] == 'd') {
      expected.insert(expected.end(),
                      {"--convert-to", "docx", "--outdir", folder, folder + "draft.odt", "--"});
    }
    EXPECT_EQ(calls, expected) << c.name;
    EXPECT_FALSE(fs::exists(folder)) << c.name;

    std::vector<std::string> left = strangers;
    if (converted) {
      left.push_back("report.docx");
    }
    left.push_back("report.html");
    EXPECT_EQ(testing::FolderContent(out()), left) << c.name;
    for (const auto& name : strangers) {
      EXPECT_EQ(testing::ReadFile(out() / name), "a stranger's\n") << c.name << " " << name;
    }
    const std::vector<std::string> base_left =
        c.base == tmp ? std::vector<std::string>{} : std::vector<std::string>{"soffice.lock"};
    EXPECT_EQ(testing::FolderContent(c.base), base_left) << c.name;
  }

  // Only this user may enter the folder.
  testing::WriteScript(
      bin_, "soffice",
      "/usr/bin/stat -c %a \"$4\" >'" + (dir_.path() / "mode").string() + "'\nexit 1\n");
  std::string why;
  EXPECT_FALSE(Convert(milliseconds(5000), milliseconds(1000), why));
  EXPECT_EQ(testing::ReadFile(dir_.path() / "mode"), "700\n");
}

// Ctrl-C, SIGTERM, a closed terminal (SIGHUP) or Ctrl-\ (SIGQUIT) during a
// conversion ends the converter and the run; the draft stays, and nothing
// else: neither a document beside it nor the folder the converter worked in.
TEST_F(ConvertToDocxTest, AnInterruptEndsTheConverterAndTheRun) {
  const struct {
    int signal;
    const char* fault;
  } cases[] = {
      {SIGINT, "odt:hang"},   {SIGTERM, "odt:stubborn"}, {SIGTERM, "docx:hang"},
      {SIGHUP, "odt:hang"},   {SIGHUP, "docx:stubborn"}, {SIGQUIT, "odt:stubborn"},
      {SIGQUIT, "docx:hang"},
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
    const auto converters = testing::WaitForPids(dir_.path() / "pids", 1);
    ASSERT_EQ(kill(run, c.signal), 0) << name;
    const int status = WaitStatus(run);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.signal) << name << " " << status;
    testing::ExpectAllEnd(converters, name);
    EXPECT_EQ(testing::FolderContent(out()), std::vector<std::string>{"report.html"}) << name;
    EXPECT_EQ(testing::FolderContent(lock_folder()), std::vector<std::string>{"soffice.lock"})
        << name;
  }
  setrlimit(RLIMIT_CORE, &core);
}

}  // namespace
}  // namespace quorvel
