/*
 * Closing and move assignment both go through Release, which empties the object before the
 * descriptor is used.
 */
#include "util/file_descriptor.h"

#include <unistd.h>

#include <cerrno>

namespace quorvel {

FileDescriptor& FileDescriptor::operator=(FileDescriptor&& other) noexcept {
  if (this != &other) {
    Close();
    descriptor_ = other.Release();
  }
  return *this;
}

int FileDescriptor::Release() {
  const int descriptor = descriptor_;
  descriptor_ = -1;
  return descriptor;
}

bool FileDescriptor::Close() {
  // The member is already -1 when close runs, so a second Close does nothing and returns true.
  const int descriptor = Release();
  return descriptor < 0 || close(descriptor) == 0 || errno == EINTR;
}

}  // namespace quorvel
