#include "extract/saved_page.h"

#include <utility>

#include "extract/wrong_file.h"
#include "util/text_encoding.h"
#include "util/text_lines.h"
#include "util/web_archive.h"

namespace quorvel {

bool SavedPageText(std::string bytes, std::string_view name, std::string& page,
                   std::string& message, std::ostream& warnings) {
  page.clear();
  const auto wrong = [&](std::string_view what) {
    message = WrongFileMessage(name, what);
    return false;
  };
  if (const std::string what = WrongFileBytes(bytes); !what.empty()) {
    return wrong(what);
  }
  std::string charset;
  const bool is_web_archive = IsWebArchive(bytes);
  if (is_web_archive) {
    std::string html;
    if (!ReadWebArchivePage(bytes, html, charset)) {
      return wrong(kIsWebArchiveWithoutPage);
    }
    bytes = std::move(html);
  }
  std::string text = DecodePage(std::move(bytes), charset, warnings);
  if (const std::string what = is_web_archive ? WrongArchivePageText(text) : WrongPageText(text);
      !what.empty()) {
    return wrong(what);
  }
  page = NormaliseLineEnds(std::move(text));
  return true;
}

namespace {

// True when SavedPageText would give `bytes` back as they are, an LF added
// at the end when they lack one, with no message and no warning: a page in
// UTF-8 (no web archive) without a CR.
bool IsPageTextAlready(std::string_view bytes) {
  return !bytes.empty() && bytes.find('\r') == std::string_view::npos &&
         WrongFileBytes(bytes).empty() && !IsWebArchive(bytes) && IsDecodedPage(bytes, {}) &&
         WrongPageText(bytes).empty();
}

}  // namespace

bool ReadSavedPage(const std::filesystem::path& path, SavedPage& page, std::string& message,
                   std::ostream& warnings) {
  page.decoded.clear();
  if (!ReadFileMemory(path, page.bytes, page.size, message)) {
    return false;
  }
  const std::string_view bytes(page.bytes.data(), page.size);
  if (IsPageTextAlready(bytes)) {
    // The room read into is larger than the file (see ReadFileMemory).
    if (bytes.back() != '\n') {
      page.bytes.data()[page.size++] = '\n';
    }
    return true;
  }
  std::string copy(bytes);
  page.bytes = PageMemory();
  page.size = 0;
  return SavedPageText(std::move(copy), path.string(), page.decoded, message, warnings);
}

}  // namespace quorvel
