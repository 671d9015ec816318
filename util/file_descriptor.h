// An open file descriptor with one owner, which closes it.
#pragma once

namespace quorvel {

// Owns one open file descriptor (or none, -1) and closes it when it ends. It
// can be moved, never copied, so every descriptor is closed exactly once.
class FileDescriptor {
 public:
  FileDescriptor() = default;
  // Takes over `descriptor`; -1 (or any negative value) holds none.
  explicit FileDescriptor(int descriptor) : descriptor_(descriptor < 0 ? -1 : descriptor) {}
  ~FileDescriptor() { Close(); }
  FileDescriptor(FileDescriptor&& other) noexcept : descriptor_(other.Release()) {}
  FileDescriptor& operator=(FileDescriptor&& other) noexcept;
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;

  // The descriptor held, or -1.
  int Get() const { return descriptor_; }
  bool IsOpen() const { return descriptor_ >= 0; }

  // Gives the descriptor up without closing it; the object then holds none.
  int Release();

  // Closes the descriptor held, if any; the object then holds none. False
  // when close reports an error (errno says which), such as a delayed write
  // error; the descriptor is released whatever close says (not retried on
  // EINTR, which leaves it closed on Linux).
  bool Close();

 private:
  int descriptor_ = -1;
};

}  // namespace quorvel
