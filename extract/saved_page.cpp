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

bool ReadSavedPage(const std::filesystem::path& path, std::string& page, std::string& message,
                   std::ostream& warnings) {
  page.clear();
  std::string bytes;
  if (!ReadFileBytes(path, bytes, message)) {
    return false;
  }
  return SavedPageText(std::move(bytes), path.string(), page, message, warnings);
}

}  // namespace quorvel
