#include "util/new_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "util/handy.h"

namespace quorvel {
namespace {

std::string Failure(const char* what, const std::string& name, int error) {
  return std::string(what) + " \"" + name + "\": " + SystemErrorText(error);
}

// Opens `name` as a new file for writing; holds none, with errno set, when
// anything stands at the name.
FileDescriptor OpenNew(const std::string& name) {
  return FileDescriptor(
      open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
}

}  // namespace

std::string SystemErrorText(int error) {
  if (error == ENOSPC) {
    return "the disk is full";
  }
  if (error == EDQUOT) {
    return "over the disk quota";
  }
  return std::strerror(error);
}

bool IsNoRoomError(int error) { return error == ENOSPC || error == EDQUOT; }

NewFile::~NewFile() { Release(); }

void NewFile::Release() {
  descriptor_.Close();
  if (!name_.empty() && !kept_) {
    unlink(name_.c_str());
  }
  name_.clear();
  kept_ = false;
}

void NewFile::Hold(FileDescriptor descriptor, std::string name) {
  Release();
  descriptor_ = std::move(descriptor);
  name_ = std::move(name);
  error_ = 0;
}

bool NewFile::Write(std::string_view bytes, std::string& message) {
  while (!bytes.empty()) {
    const ssize_t written = write(descriptor_.Get(), bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) {
      continue;
    }
    if (written <= 0) {
      // A write that takes nothing without an error is a full disk too.
      error_ = written < 0 ? errno : ENOSPC;
      message = Failure("Unable to write file", name_, error_);
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

bool NewFile::Close(std::string& message) {
  if (!descriptor_.Close()) {
    error_ = errno;
    message = Failure("Unable to write file", name_, error_);
    return false;
  }
  return true;
}

bool CreateNewFile(std::string_view wanted, NewFile& file, std::string& message,
                   const NamePassedOver& passed_over) {
  for (unsigned number = 0;; ++number) {
    const std::string name = NumberedFileName(wanted, number);
    // Looked at first so that taken names cost no failed creation; the
    // creation itself is what settles it.
    if (FileNameTaken(name) || (passed_over && passed_over(name))) {
      continue;
    }
    FileDescriptor descriptor = OpenNew(name);
    if (!descriptor.IsOpen() && errno == EEXIST) {
      continue;  // taken since it was looked at; O_EXCL fails on any link too
    }
    if (!descriptor.IsOpen()) {
      file.error_ = errno;
      message = Failure("Unable to create file", name, file.error_);
      return false;
    }
    file.Hold(std::move(descriptor), name);
    return true;
  }
}

bool CreateFileNamed(std::string_view name, NewFile& file, std::string& message) {
  const std::string path(name);
  FileDescriptor descriptor = OpenNew(path);
  if (!descriptor.IsOpen()) {
    file.error_ = errno;
    message = Failure("Unable to create file", path, file.error_);
    return false;
  }
  file.Hold(std::move(descriptor), path);
  return true;
}

bool WriteNewTextFile(std::string_view wanted, const TextLines& lines, std::string& name,
                      std::string& message, const NamePassedOver& passed_over) {
  // The text is made before the file, so that running out of memory for it
  // leaves no empty file behind.
  const std::string text = LinesText(lines);
  NewFile file;
  if (!CreateNewFile(wanted, file, message, passed_over) || !file.Write(text, message) ||
      !file.Close(message)) {
    return false;
  }
  file.Keep();
  name = file.Name();
  return true;
}

}  // namespace quorvel
