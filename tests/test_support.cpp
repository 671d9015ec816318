/*
 * Gives the tests their surroundings: temporary folders and environment variables that are undone
 * when their object ends, files and charsets to read from, a web archive built in memory, and the
 * paths of the test data. The two scoped classes do their work in the constructor and restore in
 * the destructor, so a test that returns early still cleans up. WebArchive puts its message
 * together from the two encoders in the unnamed namespace, while the remaining helpers stand alone
 * and report a failure by throwing or by an empty result.
 */
#include "test_support.h"

#include <iconv.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace quorvel::testing {

ScopedTempDir::ScopedTempDir() {
  // mkdtemp replaces the six X in place, so the pattern has to be a writable string of its own.
  std::string pattern = (std::filesystem::temp_directory_path() / "quorvel-test-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) {
    throw std::runtime_error("mkdtemp failed");
  }
  path_ = pattern;
}

ScopedTempDir::~ScopedTempDir() {
  std::error_code error;
  // A test may have taken away its own rights to the folder; without them the entries could not be
  // removed. The error_code overloads keep the destructor from throwing over a failed cleanup.
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, error);
  std::filesystem::remove_all(path_, error);
}

std::filesystem::path ScopedTempDir::Write(const std::string& name,
                                           const std::string& content) const {
  const auto file = path_ / name;
  // The name may contain subfolders, as in "a/b.txt".
  std::filesystem::create_directories(file.parent_path());
  // The temporary stream closes at the end of this statement, so the content is written out before
  // the path is returned.
  std::ofstream(file, std::ios::binary) << content;
  return file;
}

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

std::string Recode(const std::string& text, const char* charset) {
  iconv_t descriptor = iconv_open(charset, "UTF-8");
  if (descriptor == reinterpret_cast<iconv_t>(-1)) {
    throw std::runtime_error(std::string("iconv does not know ") + charset);
  }
  // One byte of UTF-8 grows to at most four, as ASCII does in UTF-32; the 16 bytes more leave room
  // for short texts.
  std::string out(text.size() * 4 + 16, '\0');
  char* in = const_cast<char*>(text.data());
  std::size_t in_left = text.size();
  char* at = out.data();
  std::size_t out_left = out.size();
  const std::size_t converted = iconv(descriptor, &in, &in_left, &at, &out_left);
  // Closed before the result is checked, so that the throw below does not leak the descriptor.
  iconv_close(descriptor);
  if (converted == static_cast<std::size_t>(-1)) {
    throw std::runtime_error(std::string("not all of the text fits ") + charset);
  }
  // out_left is the unused rest: "ab" in UTF-16LE has a buffer of 24 bytes, 20 stay free, and 4
  // are kept.
  out.resize(out.size() - out_left);
  return out;
}

namespace {

// Quoted-printable as a browser writes it: "=", bytes outside ASCII and the
// line ends' neighbours encoded, lines of at most 76 characters.
std::string QuotedPrintable(const std::string& bytes) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  std::size_t line = 0;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const auto c = static_cast<unsigned char>(bytes[i]);
    if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') {
      continue;  // a CR LF is one hard line break
    }
    if (c == '\n') {
      out += "\r\n";
      line = 0;
      continue;
    }
    // A blank at the end of a line could be lost in transport, so it is written as =20 or =09.
    const bool before_break = i + 1 == bytes.size() || bytes[i + 1] == '\n' || bytes[i + 1] == '\r';
    std::string piece;
    if (c == '=' || c >= 127 || (c < 32 && c != '\t') ||
        (before_break && (c == ' ' || c == '\t'))) {
      // The high four bits give the first digit, the low four the second: "=" is 0x3D and becomes
      // "=3D".
      piece = {'=', kHex[c >> 4], kHex[c & 15]};
    } else {
      piece = std::string(1, static_cast<char>(c));
    }
    // 75 leaves room for the "=" of the soft break, which makes 76. The piece moves to the next
    // line whole, so an escape is never cut in two: at 73 characters, "=3D" would reach 76 and
    // goes below.
    if (line + piece.size() > 75) {
      out += "=\r\n";
      line = 0;
    }
    out += piece;
    line += piece.size();
  }
  return out;
}

std::string Base64(const std::string& bytes) {
  static constexpr char kAlphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  std::size_t line = 0;
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    // Three bytes form a group of 24 bits, written as four characters of 6 bits. Missing bytes
    // count as zero and their characters become "=": "M" (0x4D) gives the indexes 19 and 16, so
    // "TQ==".
    std::uint32_t group = static_cast<unsigned char>(bytes[i]) << 16;
    if (i + 1 < bytes.size()) {
      group |= static_cast<unsigned char>(bytes[i + 1]) << 8;
    }
    if (i + 2 < bytes.size()) {
      group |= static_cast<unsigned char>(bytes[i + 2]);
    }
    out += kAlphabet[group >> 18 & 63];
    out += kAlphabet[group >> 12 & 63];
    out += i + 1 < bytes.size() ? kAlphabet[group >> 6 & 63] : '=';
    out += i + 2 < bytes.size() ? kAlphabet[group & 63] : '=';
    // 19 groups of four characters make a line of 76.
    if (++line == 19) {
      out += "\r\n";
      line = 0;
    }
  }
  return out;
}

}  // namespace

std::string WebArchive(const std::string& html, const std::string& transfer_encoding,
                       const std::string& charset) {
  const std::string boundary = "----MultipartBoundary--f3Zq9LkX0pRw7----";
  std::string archive =
      "From: <Saved by Blink>\r\n"
      "Snapshot-Content-Location: https://www.parkrun.org.uk/riverside/results/latestresults/\r\n"
      "Subject: results | Riverside parkrun | parkrun\r\n"
      "Date: Sat, 16 Aug 2025 10:12:07 -0000\r\n"
      "MIME-Version: 1.0\r\n"
      "Content-Type: multipart/related;\r\n"
      "\ttype=\"text/html\";\r\n"
      "\tboundary=\"" +
      boundary +
      "\"\r\n"
      "\r\n\r\n";
  archive += "--" + boundary + "\r\n";
  archive += "Content-Type: text/html" + (charset.empty() ? "" : "; charset=" + charset) + "\r\n";
  archive += "Content-ID: <frame-6C1E2D1B@mhtml.blink>\r\n";
  archive += "Content-Transfer-Encoding: " + transfer_encoding + "\r\n";
  archive += "Content-Location: https://www.parkrun.org.uk/riverside/results/latestresults/\r\n";
  archive += "\r\n";
  // The name must be exactly "base64" to choose that encoder; the header above carries it as
  // given.
  archive += transfer_encoding == "base64" ? Base64(html) : QuotedPrintable(html);
  // In MIME the CR LF before a boundary line belongs to the boundary, so it adds nothing to the
  // decoded page. The closing boundary further down differs by its trailing "--".
  archive += "\r\n--" + boundary + "\r\n";
  archive += "Content-Type: text/css\r\n";
  archive += "Content-Transfer-Encoding: quoted-printable\r\n";
  archive += "Content-Location: https://www.parkrun.org.uk/style.css\r\n\r\n";
  archive += QuotedPrintable("table { border: 0; }\n");
  archive += "\r\n--" + boundary + "--\r\n";
  return archive;
}

std::vector<std::string> FolderContent(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  // A directory iterator promises no order, so tests could not compare the names unsorted.
  std::sort(names.begin(), names.end());
  return names;
}

std::filesystem::path SourceDir() { return QUORVEL_SOURCE_DIR; }

std::filesystem::path SharedDir() {
  const auto shared = SourceDir() / ".." / "shared";
  std::error_code error;
  // With the error_code, a folder that cannot be examined counts as missing instead of throwing.
  return std::filesystem::is_directory(shared, error) ? shared : std::filesystem::path();
}

bool SharedDataRequired() {
  const char* ci = std::getenv("CI");
  return ci != nullptr && *ci != '\0';
}

void InstallFakeSoffice(const std::filesystem::path& bin) {
  namespace fs = std::filesystem;
  fs::create_directories(bin);
  fs::copy_file(SourceDir() / "tests/fake-soffice/soffice", bin / "soffice",
                fs::copy_options::overwrite_existing);
  // Replaces the mode rather than adding to it: the owner may read, write and execute, others
  // nothing.
  fs::permissions(bin / "soffice", fs::perms::owner_all);
}

ScopedEnv::ScopedEnv(const char* name, const char* value) : name_(name) {
  if (const char* old = std::getenv(name)) {
    had_value_ = true;
    // Copied before the variable changes, because setenv and unsetenv may invalidate the pointer
    // from getenv. had_value_ tells a variable that was empty from one that was not set.
    old_value_ = old;
  }
  if (value != nullptr) {
    setenv(name, value, 1);
  } else {
    unsetenv(name);
  }
}

// Objects for the same name must end in reverse order of creation, as nested scopes do, or an
// outer value comes back too early.
ScopedEnv::~ScopedEnv() {
  if (had_value_) {
    setenv(name_.c_str(), old_value_.c_str(), 1);
  } else {
    unsetenv(name_.c_str());
  }
}

}  // namespace quorvel::testing
