#include "util/text_lines.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <system_error>
#include <utility>

namespace quorvel {
namespace {

void AppendUtf8(std::string& out, char32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

// Unpaired surrogates and a dangling last byte become U+FFFD.
std::string Utf16ToUtf8(std::string_view bytes, bool big_endian) {
  std::string out;
  out.reserve(bytes.size());
  const auto unit_at = [&](std::size_t i) -> char16_t {
    const auto a = static_cast<unsigned char>(bytes[i]);
    const auto b = static_cast<unsigned char>(bytes[i + 1]);
    return big_endian ? static_cast<char16_t>(a << 8 | b) : static_cast<char16_t>(b << 8 | a);
  };
  std::size_t i = 0;
  while (i + 1 < bytes.size()) {
    char32_t unit = unit_at(i);
    i += 2;
    if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < bytes.size()) {
      const char32_t low = unit_at(i);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        i += 2;
        AppendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
        continue;
      }
    }
    AppendUtf8(out, unit >= 0xD800 && unit <= 0xDFFF ? 0xFFFD : unit);
  }
  if (i < bytes.size()) {
    AppendUtf8(out, 0xFFFD);
  }
  return out;
}

}  // namespace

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

std::string DecodeText(std::string bytes) {
  const std::string_view view = bytes;
  if (view.starts_with("\xEF\xBB\xBF")) {
    bytes.erase(0, 3);
  } else if (view.starts_with("\xFF\xFE")) {
    bytes = Utf16ToUtf8(view.substr(2), /*big_endian=*/false);
  } else if (view.starts_with("\xFE\xFF")) {
    bytes = Utf16ToUtf8(view.substr(2), /*big_endian=*/true);
  }
  return bytes;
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

namespace {

// Reads the bytes of the file at `path`; false with the message of
// ReadTextFile when it cannot be opened or read.
bool ReadFileBytes(const std::filesystem::path& path, std::string& bytes, std::string& message) {
  const auto fail = [&](int error) {
    message = "Unable to open file \"" + path.string() + "\": " + std::strerror(error);
    return false;
  };
  std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
  if (!file) {
    return fail(errno);
  }
  // Read straight into room for the whole file where its size is known
  // (with one byte more, to see the end), then on in steps for the rest.
  std::error_code size_error;
  const auto size = std::filesystem::file_size(path, size_error);
  std::size_t step = size_error ? std::size_t{1} << 16 : static_cast<std::size_t>(size) + 1;
  // fread gives fewer bytes than asked for only at the end or on an error.
  std::size_t got = 0;
  std::size_t asked = 0;
  do {
    const std::size_t have = bytes.size();
    bytes.resize(have + step);
    asked = step;
    got = std::fread(bytes.data() + have, 1, asked, file.get());
    bytes.resize(have + got);
    step = std::size_t{1} << 16;
  } while (got == asked);
  if (std::ferror(file.get())) {
    // Reading a folder fails here with EISDIR.
    return fail(errno != 0 ? errno : EIO);
  }
  return true;
}

}  // namespace

bool ReadTextFile(const std::filesystem::path& path, TextLines& lines, std::string& message) {
  lines.clear();
  std::string bytes;
  if (!ReadFileBytes(path, bytes, message)) {
    return false;
  }
  SetLinesFromText(lines, DecodeText(std::move(bytes)));
  return true;
}

bool ReadTextFileText(const std::filesystem::path& path, std::string& text,
                      std::string& message) {
  text.clear();
  std::string bytes;
  if (!ReadFileBytes(path, bytes, message)) {
    return false;
  }
  text = NormaliseLineEnds(DecodeText(std::move(bytes)));
  return true;
}

bool WriteTextFile(const std::filesystem::path& path, const TextLines& lines,
                   std::string& message) {
  std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "wb"), &std::fclose);
  if (!file) {
    message = "Unable to create file \"" + path.string() + "\": " + std::strerror(errno);
    return false;
  }
  const std::string text = LinesText(lines);
  const bool written = std::fwrite(text.data(), 1, text.size(), file.get()) == text.size();
  const int write_error = errno;
  const bool closed = std::fclose(file.release()) == 0;
  if (!written || !closed) {
    message = "Unable to write file \"" + path.string() + "\": " +
              std::strerror(written ? errno : write_error);
    return false;
  }
  return true;
}

}  // namespace quorvel
