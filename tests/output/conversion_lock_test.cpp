#include "output/conversion_lock.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include "test_support.h"

namespace quorvel {
namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;

// The runtime folder in a folder of the test.
class TakeConversionTurnTest : public ::testing::Test {
 protected:
  TakeConversionTurnTest() : runtime_("XDG_RUNTIME_DIR", (dir_.path() / "run").c_str()) {
    fs::create_directories(dir_.path() / "run");
  }

  Turn Take(milliseconds limit, FileDescriptor& lock) {
    return TakeConversionTurn(limit, interrupt_, lock, lock_folder_);
  }

  testing::ScopedTempDir dir_;
  testing::ScopedEnv runtime_;
  InterruptWatch interrupt_;
  std::string lock_folder_;
};

// The lock is a file of the user's runtime folder, else of the cache folder;
// a run waits while another run holds it.
TEST_F(TakeConversionTurnTest, TakesTurnsOnALockFile) {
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
    FileDescriptor lock;
    ASSERT_EQ(Take(milliseconds(10000), lock), Turn::kTaken) << c.name;
    EXPECT_EQ(lock_folder_, c.lock.parent_path().string()) << c.name;
    struct stat info {};
    ASSERT_EQ(stat(c.lock.c_str(), &info), 0) << c.name;
    EXPECT_EQ(info.st_mode & 0777, 0600u) << c.name;

    FileDescriptor waiting;
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(Take(milliseconds(300), waiting), Turn::kTimeUp) << c.name;
    EXPECT_GE(std::chrono::steady_clock::now() - started, milliseconds(300)) << c.name;
    lock.Close();
    EXPECT_EQ(Take(milliseconds(300), waiting), Turn::kTaken) << c.name;
  }

  // A link in the lock's place is not followed.
  fs::remove_all(runtime / "quorvel");
  fs::create_directories(runtime / "quorvel");
  fs::create_symlink(dir_.path() / "target", runtime / "quorvel/soffice.lock");
  FileDescriptor lock;
  EXPECT_EQ(Take(milliseconds(10000), lock), Turn::kTaken);
  EXPECT_FALSE(fs::exists(dir_.path() / "target"));
}

// A lock folder that another user could hold the lock in, or replace, is
// passed over for the next one, and a stranger's lock held there stalls
// nothing: the folder of the runtime variable, or the quorvel folder in it,
// belongs to another user, may be written by others, or is a link.
TEST_F(TakeConversionTurnTest, PassesOverLockFoldersOthersCouldHold) {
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

    FileDescriptor lock;
    EXPECT_EQ(Take(milliseconds(300), lock), Turn::kTaken) << c.name;
    EXPECT_TRUE(fs::is_regular_file(cache / "quorvel/soffice.lock")) << c.name;
    close(stranger);
  }
}

// A signal caught while waiting ends the wait at once.
TEST_F(TakeConversionTurnTest, StopsWaitingWhenASignalIsCaught) {
  FileDescriptor held;
  ASSERT_EQ(Take(milliseconds(1000), held), Turn::kTaken);
  std::thread sender([] {
    std::this_thread::sleep_for(milliseconds(200));
    kill(getpid(), SIGINT);
  });
  FileDescriptor waiting;
  const auto started = std::chrono::steady_clock::now();
  EXPECT_EQ(Take(milliseconds(60000), waiting), Turn::kInterrupted);
  sender.join();
  EXPECT_EQ(interrupt_.Caught(), SIGINT);
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
}

}  // namespace
}  // namespace quorvel
