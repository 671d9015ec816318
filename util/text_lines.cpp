#include "util/text_lines.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>
#include <utility>

#include "util/file_descriptor.h"
#include "util/page_memory.h"
#include "util/text_encoding.h"

namespace quorvel {

std::string LinesText(const TextLines& lines) {
  std::size_t size = 0;
  for (const auto& line : lines) {
    size += line.size() + 1;
  }
  std::string text;
  text.reserve(size);
  for (const auto& line : lines) {
    text += line;
    text += '\n';
  }
  return text;
}

void SetLinesFromText(TextLines& lines, std::string_view text) {
  lines.clear();
  std::size_t start = 0;
  const std::size_t n = text.size();
  while (start < n) {
    std::size_t end = start;
    while (end < n && text[end] != '\n' && text[end] != '\r') {
      ++end;
    }
    lines.emplace_back(text.substr(start, end - start));
    if (end < n && text[end] == '\r' && end + 1 < n && text[end + 1] == '\n') {
      ++end;
    }
    start = end + 1;
  }
}

std::size_t CompactLineEnds(char* text, std::size_t size) {
  const void* const first = std::memchr(text, '\r', size);
  if (first == nullptr) {
    return size;
  }
  // A CR LF pair becomes one LF, so the text only shrinks: the bytes up to
  // each next CR move down a line at a time.
  std::size_t out = static_cast<const char*>(first) - text;
  std::size_t at = out;  // a CR
  while (at < size) {
    text[out++] = '\n';
    at += at + 1 < size && text[at + 1] == '\n' ? 2 : 1;
    const void* const next = std::memchr(text + at, '\r', size - at);
    const std::size_t end = next == nullptr ? size : static_cast<const char*>(next) - text;
    std::memmove(text + out, text + at, end - at);
    out += end - at;
    at = end;
  }
  return out;
}

std::string NormaliseLineEnds(std::string text) {
  text.resize(CompactLineEnds(text.data(), text.size()));
  if (!text.empty() && text.back() != '\n') {
    text += '\n';
  }
  return text;
}

namespace {

// Opens `path` for reading when it is a regular file, into `file`, with its
// size in `size`; otherwise false with the message of ReadFileBytes. Only a
// regular file is read: a named pipe would wait for a writer and a device may
// never end, so the file is opened without waiting and looked at before
// anything is read.
bool OpenRegularFile(const std::filesystem::path& path, FileDescriptor& file, std::size_t& size,
                     std::string& message) {
  const auto fail = [&](std::string_view reason) {
    message = "Unable to open file \"" + path.string() + "\": " + std::string(reason);
    return false;
  };
  file = FileDescriptor(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
  if (!file.IsOpen()) {
    return fail(std::strerror(errno));
  }
  struct stat info {};
  if (fstat(file.Get(), &info) != 0) {
    return fail(std::strerror(errno));
  }
  if (S_ISDIR(info.st_mode)) {
    return fail(std::strerror(EISDIR));
  }
  if (!S_ISREG(info.st_mode)) {
    return fail("not a regular file");
  }
  size = static_cast<std::size_t>(info.st_size);
  return true;
}

// Reads `file` on into `out` from `have` (which must be below its capacity)
// until its end, growing `out` when the file has grown. A regular file gives
// fewer bytes than asked for only at its end, so the room is made one byte
// larger than the file, to see the end. The size read goes to `size`; false
// with the message of ReadFileBytes on a read error.
bool ReadToEnd(const std::filesystem::path& path, const FileDescriptor& file, PageMemory& out,
               std::size_t& size, std::string& message) {
  std::size_t have = 0;
  while (true) {
    if (have == out.capacity()) {
      out.Grow(out.capacity() + (std::size_t{1} << 16), have);
    }
    const ssize_t got = read(file.Get(), out.data() + have, out.capacity() - have);
    if (got < 0) {
      if (errno == EINTR) {
        continue;
      }
      message = "Unable to open file \"" + path.string() + "\": " + std::strerror(errno);
      return false;
    }
    have += static_cast<std::size_t>(got);
    if (got == 0 || have < out.capacity()) {
      size = have;
      return true;
    }
  }
}

}  // namespace

bool ReadFileBytes(const std::filesystem::path& path, std::string& bytes, std::string& message) {
  PageMemory memory;
  std::size_t size = 0;
  if (!ReadFileMemory(path, memory, size, message)) {
    bytes.clear();
    return false;
  }
  bytes.assign(memory.data(), size);
  return true;
}

bool ReadFileMemory(const std::filesystem::path& path, PageMemory& bytes, std::size_t& size,
                    std::string& message) {
  size = 0;
  bytes = PageMemory();
  std::size_t file_size = 0;
  FileDescriptor file;
  if (!OpenRegularFile(path, file, file_size, message)) {
    return false;
  }
  bytes = PageMemory(file_size + 1);
  if (!ReadToEnd(path, file, bytes, size, message)) {
    bytes = PageMemory();
    size = 0;
    return false;
  }
  return true;
}

bool ReadTextFile(const std::filesystem::path& path, TextLines& lines, std::string& message) {
  lines.clear();
  std::string bytes;
  if (!ReadFileBytes(path, bytes, message)) {
    return false;
  }
  SetLinesFromText(lines, DecodeText(std::move(bytes)));
  return true;
}

bool ReadTextFileText(const std::filesystem::path& path, std::string& text, std::string& message) {
  text.clear();
  std::string bytes;
  if (!ReadFileBytes(path, bytes, message)) {
    return false;
  }
  text = NormaliseLineEnds(DecodeText(std::move(bytes)));
  return true;
}

}  // namespace quorvel
