/*
 * Supports tests that start outside programs. The scoped classes change the working folder or
 * mount a tmpfs in their constructors and undo it in their destructors. WaitForPids and
 * ExpectAllEnd share WaitUntil's polling loop: the first turns a file of process IDs into a list,
 * and the second watches such a list through /proc.
 */
#include "processes.h"

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <fstream>
#include <sstream>
#include <thread>

namespace quorvel::testing {

namespace fs = std::filesystem;

fs::path WriteScript(const ScopedTempDir& dir, const std::string& name, const std::string& body) {
  const auto path = dir.Write(name, "#!/bin/sh\n" + body);
  fs::permissions(path, fs::perms::owner_all);
  return path;
}

ScopedWorkingFolder::ScopedWorkingFolder(const fs::path& folder) : old_(fs::current_path()) {
  fs::current_path(folder);
}

ScopedWorkingFolder::~ScopedWorkingFolder() { fs::current_path(old_); }

ScopedSmallDisk::ScopedSmallDisk(const fs::path& folder, const std::string& size)
    : folder_(folder) {
  const bool full = size == "full";
  // The smallest tmpfs is a page; a file of that page fills it.
  // Mode 0700, as a folder of the user's own: the conversion lock takes no
  // folder that others may write to.
  const std::string options = "mode=0700,size=" + (full ? std::string("4k") : size);
  // The order matters: without a size or without root, mount is not called, mounted_ stays false
  // and the destructor has nothing to unmount.
  mounted_ = !size.empty() && geteuid() == 0 &&
             mount("tmpfs", folder.c_str(), "tmpfs", 0, options.c_str()) == 0;
  if (mounted_ && full) {
    std::ofstream filler(folder / ".filler");
    const std::string page(4096, 'x');
    for (int i = 0; i < 4 && filler; ++i) {
      filler.write(page.data(), static_cast<std::streamsize>(page.size())).flush();
    }
  }
}

ScopedSmallDisk::~ScopedSmallDisk() {
  if (mounted_) {
    // A lazy unmount detaches the folder even while a process still holds a file open in it.
    umount2(folder_.c_str(), MNT_DETACH);
  }
}

bool WaitUntil(const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) {
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

bool IsRunning(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(stat, line);
  // A command name may itself hold ") ", so the last one counts: "7 (a) b) S 1" gives the state S.
  // A process that is gone has no file to read, which leaves the line empty and the answer false.
  const auto close = line.rfind(") ");
  return close != std::string::npos && line[close + 2] != 'Z' && line[close + 2] != 'X';
}

std::vector<pid_t> WaitForPids(const fs::path& file, std::size_t lines) {
  std::string text;
  // The result is ignored: after a timeout, the IDs read so far are returned, perhaps fewer than
  // asked for.
  WaitUntil([&] {
    text = ReadFile(file);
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
      kill(pid, SIGKILL);
    }
  }
}

}  // namespace quorvel::testing
