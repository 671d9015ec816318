/*
 * Tests how a program is looked up on PATH and how one is run under a time limit, using small
 * shell scripts written to a temporary folder. A run is judged by its returned bool, by the reason
 * text it leaves and by what the script wrote to disk. Scripts that start a background child
 * record process ids in a file, which tells a test when the group is up and afterwards which
 * processes must have ended. The interrupt and cancel tests act from a second thread, because
 * RunAndWait blocks the calling one.
 */
#include "output/run_program.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <thread>

#include "processes.h"
#include "test_support.h"

namespace quorvel {
namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;

TEST(FindExecutableOnPath, TakesTheFirstExecutableFileInPathOrder) {
  testing::ScopedTempDir dir;
  dir.Write("plain/soffice", "not executable");
  // A folder usually has its execute bits set, so a check of permissions alone would take this one
  // for a program.
  fs::create_directories(dir.path() / "folder/soffice");
  const auto first = testing::WriteScript(dir, "first/soffice", "exit 0\n");
  const auto second = testing::WriteScript(dir, "second/soffice", "exit 0\n");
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
      // The working folder holds an executable soffice: relative entries
      // would find it.
      {"dot", ".", ""},
      {"empty entry", ":" + in("plain"), ""},
      {"relative folder", "first", ""},
      {"up and back", "first/..:second/../first", ""},
      {"relative before absolute", ".:" + in("second"), second.string()},
  };
  // "first/.." leads back to this script and "second/../first" to first/soffice, so those entries
  // are refused for being relative, not for want of a file.
  testing::WriteScript(dir, "soffice", "exit 0\n");
  const testing::ScopedWorkingFolder working(dir.path());
  for (const auto& c : cases) {
    testing::ScopedEnv path("PATH", c.path.c_str());
    const auto found = FindExecutableOnPath("soffice");
    // value_or("") makes a missing result equal to the empty expected path; has_value() is asked
    // only in the last check below.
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
  const auto script =
      testing::WriteScript(dir, "record.sh",
                           "out=$1; shift\n"
                           "cat >\"$out.stdin\"\n"
                           "echo noise; echo noise >&2\n"
                           "for a in \"$@\"; do printf '[%s]\\n' \"$a\"; done >\"$out\"\n");
  // Starts non-empty so that the check after the run proves that success clears the reason.
  std::string why = "earlier";
  // The script takes the first argument as its output path and prints the other five in brackets,
  // one per line. The empty one must show as [], and $HOME and * would come out expanded if a
  // shell read them on the way.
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
      {"success", testing::WriteScript(dir, "ok", "exit 0\n"), ""},
      {"exit status", testing::WriteScript(dir, "three", "exit 3\n"), "ended with exit status 3"},
      {"signal", testing::WriteScript(dir, "killed", "kill -KILL $$\n"), "was killed by signal 9"},
      {"time limit", testing::WriteScript(dir, "slow", "exec sleep 30\n"),
       "reached the time limit of 0.3 s"},
      {"missing", (dir.path() / "missing").string(), "could not be started"},
      {"not executable", (dir.path() / "not-executable").string(), "could not be started"},
      {"no interpreter", dir.Write("bad", "#!/nonexistent/sh\n"), "could not be started"},
  };
  // With execute permission granted, "bad" can fail only because its interpreter does not exist.
  // The file is written while the table above is built, so this has to come after it.
  fs::permissions(dir.path() / "bad", fs::perms::owner_all);
  for (const auto& c : cases) {
    std::string why;
    const auto started = std::chrono::steady_clock::now();
    // All cases share the limit of 300 ms, which the reason prints as 0.3 s. The result must be
    // true exactly when the expected reason is empty.
    EXPECT_EQ(RunAndWait(c.program, {}, milliseconds(300), why), std::string(c.why).empty())
        << c.name;
    EXPECT_EQ(why, c.why) << c.name;
    // The slow script would sleep for 30 s, so ending within 5 s shows that it was cut short.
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
    // $$ is the shell and $! its background sleep. An ignored signal stays ignored in child
    // processes, so in the first body the sleep shrugs off SIGTERM as well and both need a
    // stronger signal.
    const char* body;
    const char* why;
  } cases[] = {
      {"ignores SIGTERM", "trap '' TERM\nsleep 1000 &\necho $$ $! >\"$1\"\nwait\n",
       "reached the time limit of 0.5 s"},
      {"leaves a child", "sleep 1000 &\necho $! >\"$1\"\n", ""},
  };
  for (const auto& c : cases) {
    // Ids left by the previous case would otherwise satisfy WaitForPids before this script has
    // written its own.
    fs::remove(pids);
    const auto script = testing::WriteScript(dir, "group.sh", c.body);
    std::string why;
    EXPECT_EQ(RunAndWait(script.string(), {pids.string()}, milliseconds(500), why),
              std::string(c.why).empty())
        << c.name;
    EXPECT_EQ(why, c.why) << c.name;
    testing::ExpectAllEnd(testing::WaitForPids(pids, 1), c.name);
  }
}

// A signal that the watch catches ends the program's group at once.
TEST(RunAndWait, EndsTheProgramWhenTheWatchCatchesASignal) {
  testing::ScopedTempDir dir;
  const auto pids = dir.path() / "pids";
  const auto script =
      testing::WriteScript(dir, "hang.sh", "sleep 1000 &\necho $$ $! >\"$1\"\nwait\n");
  // Has to exist before the sender thread starts: the default action of SIGHUP would end the test
  // program itself.
  const InterruptWatch interrupt;
  std::thread sender([&] {
    // The ids appear only after the script has started its child, so the signal arrives while
    // there is a group to end.
    testing::WaitForPids(pids, 1);
    kill(getpid(), SIGHUP);
  });
  std::string why;
  const auto started = std::chrono::steady_clock::now();
  EXPECT_FALSE(RunAndWait(script.string(), {pids.string()}, milliseconds(60000), why, &interrupt));
  // The thread uses pids by reference, so it is joined before this scope ends.
  sender.join();
  EXPECT_EQ(why, "was interrupted by signal " + std::to_string(SIGHUP));
  // Far below the limit of 60 s, so the signal and not the time limit must have ended the run.
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
  testing::ExpectAllEnd(testing::WaitForPids(pids, 1), "interrupted");
}

// A cancel made on another thread ends the program's group at once.
TEST(RunAndWait, EndsTheProgramWhenCancelled) {
  testing::ScopedTempDir dir;
  const auto pids = dir.path() / "pids";
  const auto script =
      testing::WriteScript(dir, "hang.sh", "sleep 1000 &\necho $$ $! >\"$1\"\nwait\n");
  CancelFlag cancel;
  std::thread canceller([&] {
    testing::WaitForPids(pids, 1);
    cancel.Cancel();
  });
  std::string why;
  const auto started = std::chrono::steady_clock::now();
  // The null pointer stands in the place of the interrupt watch, which leaves the cancel flag and
  // the 60 s limit as the ways to stop this script.
  EXPECT_FALSE(
      RunAndWait(script.string(), {pids.string()}, milliseconds(60000), why, nullptr, &cancel));
  canceller.join();
  EXPECT_EQ(why, "was cancelled");
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
  testing::ExpectAllEnd(testing::WaitForPids(pids, 1), "cancelled");
}

}  // namespace
}  // namespace quorvel
