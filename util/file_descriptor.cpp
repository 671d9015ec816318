#include "util/file_descriptor.h"

#include <unistd.h>

#include <cerrno>

namespace quorvel {

TFileDescriptor& TFileDescriptor::operator=(TFileDescriptor&& other) noexcept {
  if (this != &other) {
    Close();
    descriptor_ = other.Release();
  }
  return *this;
}

int TFileDescriptor::Release() {
  const int descriptor = descriptor_;
  descriptor_ = -1;
  return descriptor;
}

bool TFileDescriptor::Close() {
  const int descriptor = Release();
  return descriptor < 0 || close(descriptor) == 0 || errno == EINTR;
}

}  // namespace quorvel
