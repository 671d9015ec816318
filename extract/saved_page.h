// The saved page: what a file given as the results page is, and its text.
#pragma once

#include <filesystem>
#include <ostream>
#include <string>
#include <string_view>

namespace quorvel {

// The messages for a file that is no results page: the file's name in
// double quotes, what it is, and what to save instead (see WrongFileMessage).
inline constexpr std::string_view kSaveResultsPage =
    "Open your event's latest results page in the browser and save it as \"Web page, HTML "
    "only\".";
inline constexpr std::string_view kIsEmpty = "is empty.";
inline constexpr std::string_view kIsWebAddress = "is a web address, not a saved page.";
inline constexpr std::string_view kHoldsWebAddress = "holds only a web address, not a saved page.";
inline constexpr std::string_view kIsWebArchiveWithoutPage =
    "is a web archive without a web page in it.";
inline constexpr std::string_view kIsNoResultsPage =
    "is not a results page: it has no results table and no event heading.";
// After "is " and what the first bytes show ("a PNG image").
inline constexpr std::string_view kIsNotWebPage = ", not a web page.";

// `"<name>" <what> ` followed by kSaveResultsPage, e.g. `"x.html" is empty.
// Open your event's ...`.
std::string WrongFileMessage(std::string_view name, std::string_view what);

// What the first bytes of `bytes` show a file to be when it holds no text:
// "a PNG image", "a PDF document", "a ZIP archive or .docx document", ...;
// empty for any other file.
std::string_view KindOfBinaryFile(std::string_view bytes);

// True when `text` begins with "http://" or "https://", in any letter case.
bool IsWebAddress(std::string_view text);

// True when `page` holds a table row ("<tr" followed by a blank or ">", in
// any letter case): a page without one has no results table.
bool HasTableRow(std::string_view page);

// The text of the saved page `bytes`, named `name` in messages, into `page`:
// UTF-8 with an LF after every line (see DecodePage, NormaliseLineEnds),
// where a web archive (see IsWebArchive) gives its page in its part's
// charset. False, with `page` empty, and the WrongFileMessage for an empty
// file (or one of blanks only), a file that is not text (KindOfBinaryFile), a
// web archive without a page, or a file that holds only a web address.
// Warnings (a charset that is not known) go to `warnings`.
[[nodiscard]] bool SavedPageText(std::string bytes, std::string_view name, std::string& page,
                                 std::string& message, std::ostream& warnings);

// Reads the file at `path` as SavedPageText does, named by its path. The
// open error is ReadFileBytes's (util/text_lines.h).
[[nodiscard]] bool ReadSavedPage(const std::filesystem::path& path, std::string& page,
                                 std::string& message, std::ostream& warnings);

}  // namespace quorvel
