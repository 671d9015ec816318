// Helpers shared by the tests: a temporary folder, the shared sample data.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace quorvel::testing {

// A fresh folder under the system's temporary folder, removed with the object.
class ScopedTempDir {
 public:
  ScopedTempDir();
  ~ScopedTempDir();
  ScopedTempDir(const ScopedTempDir&) = delete;
  ScopedTempDir& operator=(const ScopedTempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // Writes `content` as the file `name` inside the folder; returns its path.
  std::filesystem::path Write(const std::string& name, const std::string& content) const;

 private:
  std::filesystem::path path_;
};

// The whole content of a file, as bytes ("" when it cannot be read).
std::string ReadFile(const std::filesystem::path& path);

// UTF-8 `text` in the charset `charset` (an iconv name such as "CP1252" or
// "UTF-16LE"), without a byte-order mark; throws when a character has no
// place in that charset.
std::string Recode(const std::string& text, const char* charset);

// A single-file web archive as a browser saves one: a multipart/related
// message whose first part is `html` with the transfer encoding
// `transfer_encoding` ("quoted-printable" or "base64") and, when not empty,
// the charset `charset`, followed by a style sheet part. CR LF line ends.
std::string WebArchive(const std::string& html, const std::string& transfer_encoding,
                       const std::string& charset = "");

// The names of the entries of `folder`, sorted.
std::vector<std::string> FolderContent(const std::filesystem::path& folder);

// The project's source folder, and the shared test data beside it
// ("../shared" from the project root); empty when that is not there.
std::filesystem::path SourceDir();
std::filesystem::path SharedDir();

// Whether a test that needs the shared data fails, rather than skips, when
// the data is missing: when the environment variable CI is set and not empty,
// where every test must run.
bool SharedDataRequired();

// Ends a GoogleTest test that cannot run without the shared data: a skip
// saying `why`, or a failure where SharedDataRequired().
#define QUORVEL_SKIP_WITHOUT_SHARED_DATA(why)                                        \
  do {                                                                               \
    if (::quorvel::testing::SharedDataRequired()) {                                  \
      FAIL() << (why) << " (CI is set: the shared data must be beside the project)"; \
    }                                                                                \
    GTEST_SKIP() << (why);                                                           \
  } while (false)

// The same for a QtTest test; `why` is a string literal.
#define QUORVEL_QSKIP_WITHOUT_SHARED_DATA(why)                               \
  do {                                                                       \
    if (::quorvel::testing::SharedDataRequired()) {                          \
      QFAIL(why " (CI is set: the shared data must be beside the project)"); \
    }                                                                        \
    QSKIP(why);                                                              \
  } while (false)

// Copies the fake converter of tests/fake-soffice into `bin` as "soffice",
// executable whatever its mode in the checkout.
void InstallFakeSoffice(const std::filesystem::path& bin);

// Sets an environment variable for the life of the object, then restores it.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value);  // value nullptr: unset
  ~ScopedEnv();
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string name_;
  bool had_value_ = false;
  std::string old_value_;
};

}  // namespace quorvel::testing
