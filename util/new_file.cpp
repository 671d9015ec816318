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
  return std::string(what) + " \"" + name + "\": " + std::strerror(error);
}

}  // namespace

TNewFile::~TNewFile() { Release(); }

void TNewFile::Release() {
  descriptor_.Close();
  if (!name_.empty() && !kept_) {
    unlink(name_.c_str());
  }
  name_.clear();
  kept_ = false;
}

bool TNewFile::Write(std::string_view bytes, std::string& message) {
  while (!bytes.empty()) {
    const ssize_t written = write(descriptor_.Get(), bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) {
      continue;
    }
    if (written <= 0) {
      // A write that takes nothing without an error is a full disk too.
      message = Failure("Unable to write file", name_, written < 0 ? errno : ENOSPC);
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

bool TNewFile::Close(std::string& message) {
  if (!descriptor_.Close()) {
    message = Failure("Unable to write file", name_, errno);
    return false;
  }
  return true;
}

bool CreateNewFile(std::string_view wanted, TNewFile& file, std::string& message,
                   const TNamePassedOver& passed_over) {
  for (unsigned number = 0;; ++number) {
    const std::string name = NumberedFileName(wanted, number);
    // Looked at first so that taken names cost no failed creation; the
    // creation itself is what settles it.
    if (FileNameTaken(name) || (passed_over && passed_over(name))) {
      continue;
    }
    TFileDescriptor descriptor(
        open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
    if (!descriptor.IsOpen() && errno == EEXIST) {
      continue;  // taken since it was looked at; O_EXCL fails on any link too
    }
    if (!descriptor.IsOpen()) {
      message = Failure("Unable to create file", name, errno);
      return false;
    }
    file.Release();
    file.descriptor_ = std::move(descriptor);
    file.name_ = name;
    return true;
  }
}

bool WriteNewTextFile(std::string_view wanted, const TextLines& lines, std::string& name,
                      std::string& message, const TNamePassedOver& passed_over) {
  // The text is made before the file, so that running out of memory for it
  // leaves no empty file behind.
  const std::string text = LinesText(lines);
  TNewFile file;
  if (!CreateNewFile(wanted, file, message, passed_over) || !file.Write(text, message) ||
      !file.Close(message)) {
    return false;
  }
  file.Keep();
  name = file.Name();
  return true;
}

}  // namespace quorvel
