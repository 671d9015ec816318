// Helpers of the tests that run outside programs: scripts, working folders,
// small file systems, waiting, and checking that what they started has ended.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "test_support.h"

namespace quorvel::testing {

// Writes the shell script `body` as the executable file `name` in `dir`.
std::filesystem::path WriteScript(const ScopedTempDir& dir, const std::string& name,
                                  const std::string& body);

// Runs the test in another working folder, then returns to the old one.
class ScopedWorkingFolder {
 public:
  explicit ScopedWorkingFolder(const std::filesystem::path& folder);
  ~ScopedWorkingFolder();

 private:
  std::filesystem::path old_;
};

// A file system of `size` ("12k") mounted on the existing folder `folder`
// for the object's lifetime, and filled up when `size` is "full"; none when
// `size` is empty. Mounting needs root, as CI has; Mounted() says whether it
// is there.
class ScopedSmallDisk {
 public:
  ScopedSmallDisk(const std::filesystem::path& folder, const std::string& size);
  ~ScopedSmallDisk();
  ScopedSmallDisk(const ScopedSmallDisk&) = delete;
  ScopedSmallDisk& operator=(const ScopedSmallDisk&) = delete;

  bool Mounted() const { return mounted_; }

 private:
  std::filesystem::path folder_;
  bool mounted_ = false;
};

// Polls `done` for up to ten seconds; whether it became true.
bool WaitUntil(const std::function<bool()>& done);

// Whether process `pid` exists and has not ended (a zombie has ended).
bool IsRunning(pid_t pid);

// The process IDs that hanging fake converters wrote to `file`, once it holds
// `lines` lines.
std::vector<pid_t> WaitForPids(const std::filesystem::path& file, std::size_t lines);

// Expects every one of `pids` (not none) to end soon, naming `name` when one
// does not; kills those left, so that a failed test leaves nothing running.
void ExpectAllEnd(const std::vector<pid_t>& pids, const std::string& name);

}  // namespace quorvel::testing
