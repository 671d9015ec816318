#include "util/web_archive.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>

#include "util/strings.h"

namespace quorvel {
namespace {

// Multiparts inside multiparts are looked into this deep; each level reads
// its part once more, so the depth bounds the work.
constexpr int kMaxDepth = 4;
// A boundary has at most 70 characters; a longer one is taken up to this.
constexpr std::size_t kMaxBoundary = 200;

// What the headers of a message or of one of its parts say about its body.
struct PartHeaders {
  std::string media_type;  // lower case, "" when there is no Content-Type
  std::string boundary;
  std::string charset;
  std::string start;              // a multipart's root part, by its Content-ID
  std::string transfer_encoding;  // lower case
  std::string content_id;
};

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && (IsBlank(text.front()) || text.front() == '\r')) {
    text.remove_prefix(1);
  }
  while (!text.empty() && (IsBlank(text.back()) || text.back() == '\r')) {
    text.remove_suffix(1);
  }
  return text;
}

// The line of `text` that starts at `at`, without its line end (LF, CR LF
// or CR alone); `at` moves to the next line (text.size() after the last).
std::string_view NextLine(std::string_view text, std::size_t& at) {
  std::size_t end = at;
  while (end < text.size() && text[end] != '\n' && text[end] != '\r') {
    ++end;
  }
  const std::string_view line = text.substr(at, end - at);
  at = end;
  if (at < text.size()) {
    at += text[at] == '\r' && at + 1 < text.size() && text[at + 1] == '\n' ? 2 : 1;
  }
  return line;
}

// A header field's name: printable characters but the colon.
bool IsFieldName(std::string_view name) {
  return !name.empty() && std::all_of(name.begin(), name.end(),
                                      [](char c) { return c > ' ' && c < 127 && c != ':'; });
}

// Where the headers of the message `bytes` begin: past a UTF-8 byte-order
// mark and the blank lines that some programs write first.
std::size_t MessageStart(std::string_view bytes) {
  std::size_t start = bytes.starts_with("\xEF\xBB\xBF") ? 3 : 0;
  for (std::size_t at = start; at < bytes.size();) {
    if (!Trimmed(NextLine(bytes, at)).empty()) {
      break;
    }
    start = at;
  }
  return start;
}

// A Content-ID as the start parameter names it: without blanks and without
// the angle brackets around it.
//   <frame-3A5C@mhtml.blink>
std::string_view ContentId(std::string_view id) {
  id = Trimmed(id);
  if (id.size() >= 2 && id.front() == '<' && id.back() == '>') {
    id = id.substr(1, id.size() - 2);
  }
  return id;
}

// The media type and the boundary, charset and start parameters of a
// Content-Type value:
//   multipart/related; type="text/html"; boundary="----MultipartBoundary--x----"
void ReadContentType(std::string_view value, PartHeaders& headers) {
  const std::size_t semicolon = std::min(value.find(';'), value.size());
  headers.media_type = AsciiLower(Trimmed(value.substr(0, semicolon)));
  std::size_t at = semicolon;
  while (at < value.size()) {
    ++at;  // past the ";"
    const std::size_t equals = std::min(value.find_first_of("=;", at), value.size());
    const std::string name = AsciiLower(Trimmed(value.substr(at, equals - at)));
    at = equals;
    if (at == value.size() || value[at] == ';') {
      continue;
    }
    ++at;  // past the "="
    while (at < value.size() && IsBlank(value[at])) {
      ++at;
    }
    std::string parameter;
    if (at < value.size() && value[at] == '"') {
      for (++at; at < value.size() && value[at] != '"'; ++at) {
        if (value[at] == '\\' && at + 1 < value.size()) {
          ++at;
        }
        parameter += value[at];
      }
      at = std::min(value.find(';', at), value.size());
    } else {
      const std::size_t end = std::min(value.find(';', at), value.size());
      parameter = Trimmed(value.substr(at, end - at));
      at = end;
    }
    if (name == "boundary") {
      headers.boundary = parameter.substr(0, kMaxBoundary);
    } else if (name == "charset") {
      headers.charset = parameter;
    } else if (name == "start") {
      headers.start = parameter;
    }
  }
}

// Reads the header block of `text` that starts at `at` into `headers`; `at`
// moves past the empty line that ends it. False when a line is no header
// line or the text ends before the empty line.
bool ReadHeaders(std::string_view text, std::size_t& at, PartHeaders& headers) {
  std::string name;
  std::string value;
  const auto take = [&] {
    if (name == "content-type") {
      ReadContentType(value, headers);
    } else if (name == "content-transfer-encoding") {
      headers.transfer_encoding = AsciiLower(Trimmed(value));
    } else if (name == "content-id") {
      headers.content_id = value;
    }
  };
  while (at < text.size()) {
    const std::string_view line = NextLine(text, at);
    if (line.empty()) {
      take();
      return true;
    }
    if (IsBlank(line.front())) {
      if (name.empty()) {
        return false;
      }
      value += line;  // a folded line goes on with the field before it
      continue;
    }
    // Blanks may stand between the name and the colon: "Content-Type :".
    const std::size_t colon = line.find(':');
    const std::string_view field =
        colon == std::string_view::npos ? std::string_view() : Trimmed(line.substr(0, colon));
    if (!IsFieldName(field)) {
      return false;
    }
    take();
    name = AsciiLower(field);
    value = line.substr(colon + 1);
  }
  return false;
}

std::string DecodeBody(std::string_view body, std::string_view transfer_encoding) {
  if (transfer_encoding == "quoted-printable") {
    return DecodeQuotedPrintable(body);
  }
  if (transfer_encoding == "base64") {
    return DecodeBase64(body);
  }
  return std::string(body);
}

bool FindPage(std::string_view message, int depth, std::string& html, std::string& charset);

// Calls `take` with each part of the multipart `body`, cut at the lines that
// begin with "--" and `boundary`, until it returns true; true when it did.
//   ------MultipartBoundary--x----
//   Content-Type: text/html
//   ...
//   ------MultipartBoundary--x------
template <typename Take>
bool ForEachPart(std::string_view body, std::string_view boundary, const Take& take) {
  const std::string delimiter = "--" + std::string(boundary);
  std::size_t part_start = std::string_view::npos;
  std::size_t at = 0;
  while (at < body.size()) {
    const std::size_t line_start = at;
    const std::string_view line = NextLine(body, at);
    if (!line.starts_with(delimiter)) {
      continue;
    }
    if (part_start != std::string_view::npos) {
      // The line break before a delimiter belongs to the delimiter.
      std::size_t part_end = line_start;
      if (part_end > part_start && body[part_end - 1] == '\n') {
        --part_end;
      }
      if (part_end > part_start && body[part_end - 1] == '\r') {
        --part_end;
      }
      if (take(body.substr(part_start, part_end - part_start))) {
        return true;
      }
    }
    if (line.substr(delimiter.size()).starts_with("--")) {
      return false;  // the closing delimiter
    }
    part_start = at;
  }
  // An archive cut short: its last part runs to the end.
  return part_start != std::string_view::npos && part_start < body.size() &&
         take(body.substr(part_start));
}

// The page among the parts of the multipart `body` whose headers are
// `headers`: in the root part that its start parameter names, when that part
// holds one, else in the first part that does. Each part is looked into
// once, so that the nesting still bounds the work.
bool FindPageInParts(std::string_view body, const PartHeaders& headers, int depth,
                     std::string& html, std::string& charset) {
  std::optional<std::string_view> root_part;
  if (!headers.start.empty()) {
    const std::string_view root = ContentId(headers.start);
    ForEachPart(body, headers.boundary, [&](std::string_view part) {
      std::size_t at = 0;
      PartHeaders part_headers;
      if (ReadHeaders(part, at, part_headers) && ContentId(part_headers.content_id) == root) {
        root_part = part;
        return true;
      }
      return false;
    });
  }
  if (root_part && FindPage(*root_part, depth, html, charset)) {
    return true;
  }
  return ForEachPart(body, headers.boundary, [&](std::string_view part) {
    return (!root_part || part.data() != root_part->data()) && FindPage(part, depth, html, charset);
  });
}

// The page in `message`, a MIME message or part: its own body when it is
// text/html, else the page among its parts when it is a multipart.
bool FindPage(std::string_view message, int depth, std::string& html, std::string& charset) {
  std::size_t at = 0;
  PartHeaders headers;
  if (!ReadHeaders(message, at, headers)) {
    return false;
  }
  if (headers.media_type == "text/html") {
    html = DecodeBody(message.substr(at), headers.transfer_encoding);
    charset = headers.charset;
    return true;
  }
  if (headers.media_type.starts_with("multipart/") && !headers.boundary.empty() &&
      depth < kMaxDepth) {
    return FindPageInParts(message.substr(at), headers, depth + 1, html, charset);
  }
  return false;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') {
    return c - '0';
  }
  c = AsciiLower(c);
  return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

}  // namespace

bool IsWebArchive(std::string_view bytes) {
  std::size_t at = MessageStart(bytes);
  PartHeaders headers;
  return ReadHeaders(bytes, at, headers) &&
         (headers.media_type.starts_with("multipart/") || headers.media_type == "text/html");
}

bool ReadWebArchivePage(std::string_view bytes, std::string& html, std::string& charset) {
  html.clear();
  charset.clear();
  if (FindPage(bytes.substr(MessageStart(bytes)), 0, html, charset)) {
    return true;
  }
  html.clear();
  charset.clear();
  return false;
}

std::string DecodeQuotedPrintable(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (c != '=') {
      out += c;
      ++i;
      continue;
    }
    if (i + 2 < text.size() && HexValue(text[i + 1]) >= 0 && HexValue(text[i + 2]) >= 0) {
      out += static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
      i += 3;
      continue;
    }
    // A soft line break: "=", perhaps blanks, then the line's end.
    std::size_t next = i + 1;
    while (next < text.size() && IsBlank(text[next])) {
      ++next;
    }
    if (next + 1 < text.size() && text[next] == '\r' && text[next + 1] == '\n') {
      i = next + 2;
    } else if (next < text.size() && (text[next] == '\n' || text[next] == '\r')) {
      i = next + 1;
    } else if (next == text.size()) {
      i = next;
    } else {
      out += c;
      ++i;
    }
  }
  return out;
}

std::string DecodeBase64(std::string_view text) {
  static const auto kValues = [] {
    std::array<std::int8_t, 256> values{};
    values.fill(-1);
    constexpr std::string_view kAlphabet =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (std::size_t i = 0; i < kAlphabet.size(); ++i) {
      values[static_cast<unsigned char>(kAlphabet[i])] = static_cast<std::int8_t>(i);
    }
    return values;
  }();
  std::string out;
  out.reserve(text.size() / 4 * 3 + 3);
  std::uint32_t bits = 0;
  int count = 0;
  for (const char c : text) {
    const int value = kValues[static_cast<unsigned char>(c)];
    if (value < 0) {
      continue;
    }
    bits = (bits << 6 | static_cast<std::uint32_t>(value)) & 0xFFFFFF;
    count += 6;
    if (count >= 8) {
      count -= 8;
      out += static_cast<char>(bits >> count & 0xFF);
    }
  }
  return out;
}

}  // namespace quorvel
