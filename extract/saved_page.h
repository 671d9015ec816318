// The saved page: the text of a file given as the results page.
#pragma once

#include <filesystem>
#include <ostream>
#include <string>
#include <string_view>

#include "util/page_memory.h"

namespace quorvel {

// The text of the saved page `bytes`, named `name` in messages, into `page`:
// UTF-8 with an LF after every line (see DecodePage, NormaliseLineEnds),
// where a web archive (see IsWebArchive) gives its page in its part's
// charset. False, with `page` empty, and the WrongFileMessage
// (extract/wrong_file.h) for an empty file (or one of blanks only), a file
// that is not text, a web archive without a page or with an empty one, or a
// file that holds only a web address. Warnings (a page read as windows-1252
// for want of a charset, bytes that are not UTF-8) go to `warnings`.
[[nodiscard]] bool SavedPageText(std::string bytes, std::string_view name, std::string& page,
                                 std::string& message, std::ostream& warnings);

// A page read from its file: its text, and the memory that holds it. A file
// that is its text already (UTF-8, see IsDecodedPage in util/text_encoding.h,
// with no CR) is not copied: the text is the file's bytes, with the LF that
// ends the last line added when it has none.
struct SavedPage {
  PageMemory bytes;  // the file as read, while it is the text
  std::size_t size = 0;
  std::string decoded;  // the text, when it is not the file's bytes

  // The page's text: UTF-8 with an LF after every line.
  std::string_view Text() const {
    return bytes.data() == nullptr ? std::string_view(decoded)
                                   : std::string_view(bytes.data(), size);
  }
};

// Reads the file at `path` as SavedPageText does, named by its path, into
// `page`. The open error is ReadFileBytes's (util/text_lines.h). `page` is
// left empty on failure.
[[nodiscard]] bool ReadSavedPage(const std::filesystem::path& path, SavedPage& page,
                                 std::string& message, std::ostream& warnings);

}  // namespace quorvel
