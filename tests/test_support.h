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
