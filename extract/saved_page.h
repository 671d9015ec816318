// The saved page: the text of a file given as the results page.
#pragma once

#include <filesystem>
#include <ostream>
#include <string>
#include <string_view>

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

// Reads the file at `path` as SavedPageText does, named by its path. The
// open error is ReadFileBytes's (util/text_lines.h).
[[nodiscard]] bool ReadSavedPage(const std::filesystem::path& path, std::string& page,
                                 std::string& message, std::ostream& warnings);

}  // namespace quorvel
