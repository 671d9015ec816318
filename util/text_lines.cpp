#include "util/text_lines.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>
#include <utility>

#include "util/file_descriptor.h"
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

std::string NormaliseLineEnds(std::string text) {
  if (text.find('\r') == std::string::npos) {
    if (!text.empty() && text.back() != '\n') {
      text += '\n';
    }
    return text;
  }
  // Compacted in place: a CR LF pair becomes one LF, so the text only shrinks.
  std::size_t out = 0;
  const std::size_t n = text.size();
  for (std::size_t i = 0; i < n; ++i) {
    if (text[i] == '\r') {
      text[out++] = '\n';
      if (i + 1 < n && text[i + 1] == '\n') {
        ++i;
      }
    } else {
      text[out++] = text[i];
    }
  }
  text.resize(out);
  if (text.back() != '\n') {
    text += '\n';
  }
  return text;
}

// Only a regular file is read: a named pipe would wait for a writer and a
// device may never end, so the file is opened without waiting and looked at
// before anything is read.
bool ReadFileBytes(const std::filesystem::path& path, std::string& bytes, std::string& message) {
  bytes.clear();
  const auto fail = [&](std::string_view reason) {
    message = "Unable to open file \"" + path.string() + "\": " + std::string(reason);
    return false;
  };
  const FileDescriptor file(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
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
  // Read straight into room for the whole file (with one byte more, to see
  // the end), then on in steps for what a growing file adds. A regular file
  // gives fewer bytes than asked for only at its end.
  std::size_t step = static_cast<std::size_t>(info.st_size) + 1;
  while (true) {
    const std::size_t have = bytes.size();
    bytes.resize(have + step);
    const ssize_t got = read(file.Get(), bytes.data() + have, step);
    bytes.resize(have + static_cast<std::size_t>(std::max<ssize_t>(got, 0)));
    if (got < 0 && errno != EINTR) {
      return fail(std::strerror(errno));
    }
    if (got >= 0 && static_cast<std::size_t>(got) < step) {
      return true;
    }
    step = std::size_t{1} << 16;
  }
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
