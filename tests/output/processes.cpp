#include "processes.h"

#include <gtest/gtest.h>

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
  const auto close = line.rfind(") ");
  return close != std::string::npos && line[close + 2] != 'Z' && line[close + 2] != 'X';
}

std::vector<pid_t> WaitForPids(const fs::path& file, std::size_t lines) {
  std::string text;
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
