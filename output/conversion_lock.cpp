#include "output/conversion_lock.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace quorvel {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// How often a wait for the lock looks again.
constexpr milliseconds kPollInterval{50};

// A folder that may hold the conversion lock: `base`, and in it `below`
// unless that is empty.
struct LockPlace {
  std::filesystem::path base;
  const char* below;
};

// The places for the conversion lock, in order of choice: the user's runtime
// folder, cache folder or ~/.cache, and last a folder of the user's own in
// /tmp, which a run without HOME and the XDG folders (cron, a service) takes.
std::vector<LockPlace> LockPlaces() {
  std::vector<LockPlace> places;
  const auto add = [&places](const char* base, const char* below) {
    if (base == nullptr || base[0] != '/') {
      return;
    }
    // Without a trailing "/", which would make opening it follow a link.
    std::filesystem::path folder = std::filesystem::path(base) / below;
    while (!folder.has_filename() && folder.has_relative_path()) {
      folder = folder.parent_path();
    }
    places.push_back({folder, "quorvel"});
  };
  add(std::getenv("XDG_RUNTIME_DIR"), "");
  add(std::getenv("XDG_CACHE_HOME"), "");
  add(std::getenv("HOME"), ".cache");
  places.push_back({"/tmp/quorvel-" + std::to_string(geteuid()), ""});
  return places;
}

// Opens the folder `name` in the folder `at` (AT_FDCWD: the current one),
// creating it with mode 0700 when it is missing. Only a folder of this user
// that no one else may write to is used: another user could otherwise hold
// the lock, or put their own in its place. A link at the name is not
// followed. Holds none when the folder cannot be used.
FileDescriptor OpenOwnFolder(int at, const char* name) {
  if (mkdirat(at, name, 0700) != 0 && errno != EEXIST) {
    return {};
  }
  FileDescriptor folder(openat(at, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  struct stat info {};
  if (!folder.IsOpen() || fstat(folder.Get(), &info) != 0 || info.st_uid != geteuid() ||
      (info.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
    return {};
  }
  return folder;
}

// Opens the conversion lock file soffice.lock in the first place that allows
// it, creating it and its folders as needed, and puts that folder's path in
// `lock_folder`; holds none when no place does.
FileDescriptor OpenLockFile(std::string& lock_folder) {
  for (const auto& place : LockPlaces()) {
    std::error_code error;
    std::filesystem::create_directories(place.base.parent_path(), error);
    FileDescriptor folder = OpenOwnFolder(AT_FDCWD, place.base.c_str());
    if (folder.IsOpen() && place.below[0] != '\0') {
      folder = OpenOwnFolder(folder.Get(), place.below);
    }
    if (!folder.IsOpen()) {
      continue;
    }
    FileDescriptor lock(
        openat(folder.Get(), "soffice.lock", O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (lock.IsOpen()) {
      lock_folder =
          place.below[0] != '\0' ? (place.base / place.below).string() : place.base.string();
      return lock;
    }
  }
  return {};
}

}  // namespace

Turn TakeConversionTurn(milliseconds limit, const InterruptWatch& interrupt, FileDescriptor& lock,
                        std::string& lock_folder, const CancelFlag* cancel) {
  lock_folder.clear();
  lock = OpenLockFile(lock_folder);
  if (!lock.IsOpen()) {
    return Turn::kTaken;
  }
  const auto deadline = Clock::now() + limit;
  while (flock(lock.Get(), LOCK_EX | LOCK_NB) != 0) {
    if (errno != EWOULDBLOCK && errno != EINTR) {
      return Turn::kTaken;
    }
    if (interrupt.Caught() != 0) {
      return Turn::kInterrupted;
    }
    if (cancel != nullptr && cancel->Cancelled()) {
      return Turn::kCancelled;
    }
    if (Clock::now() >= deadline) {
      return Turn::kTimeUp;
    }
    pollfd watched[2] = {{interrupt.WakeFd(), POLLIN, 0},
                         {cancel != nullptr ? cancel->WakeFd() : -1, POLLIN, 0}};
    poll(watched, 2, static_cast<int>(kPollInterval.count()));
  }
  return Turn::kTaken;
}

}  // namespace quorvel
