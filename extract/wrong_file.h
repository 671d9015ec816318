// A file given as the results page that is none: what it is, told by what is
// known of it, and the one message that says so.
#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>

namespace quorvel {

// What every message for a wrong file ends with: what to save instead.
inline constexpr std::string_view kSaveResultsPage =
    "Open your event's latest results page in the browser and save it as \"Web page, HTML "
    "only\".";

// What a wrong file is, said after its quoted name.
inline constexpr std::string_view kIsEmpty = "is empty.";
inline constexpr std::string_view kIsWebAddress = "is a web address, not a saved page.";
inline constexpr std::string_view kHoldsWebAddress = "holds only a web address, not a saved page.";
inline constexpr std::string_view kIsWebArchiveWithoutPage =
    "is a web archive without a web page in it.";
inline constexpr std::string_view kIsWebArchiveWithEmptyPage =
    "is a web archive whose web page is empty.";
inline constexpr std::string_view kIsNoResultsPage =
    "is not a results page: it has no results table and no event heading.";

// `"<name>" <what> ` followed by kSaveResultsPage, e.g. `"x.html" is empty.
// Open your event's ...`: the message for every file that is no results page.
std::string WrongFileMessage(std::string_view name, std::string_view what);

// The classifiers. Each looks at one thing known of a file given as the
// results page and returns what that shows the file to be, as the words for
// WrongFileMessage; the empty text when it shows nothing wrong.

// For a path at which no file stands: kIsWebAddress when it begins with
// "http://" or "https://", in any letter case.
std::string WrongPath(std::string_view path);

// For the type of a file (the st_mode of stat): "is a folder, not a web
// page." (or "a named pipe", "a socket", "a device"). Empty for a regular
// file, and for a type without a word of its own.
std::string WrongFileType(mode_t mode);

// For a file's bytes: kIsEmpty for none, or "is <kind>, not a web page." when
// its first bytes show it to hold no text (KindOfBinaryFile).
std::string WrongFileBytes(std::string_view bytes);

// For the decoded text of a page: kIsEmpty when it is blanks only,
// kHoldsWebAddress when it is one web address and blanks.
std::string WrongPageText(std::string_view text);

// For the decoded text of the page that a web archive holds:
// kIsWebArchiveWithEmptyPage when it is blanks only, else as WrongPageText.
std::string WrongArchivePageText(std::string_view text);

// For a page on which the extraction found no event heading
// (`has_event_heading` false): kIsNoResultsPage when it holds no table row
// either ("<tr" followed by a blank or ">", in any letter case).
std::string WrongResultsPage(std::string_view page, bool has_event_heading);

// What the first bytes of `bytes` show a file to be when it holds no text:
// "a PNG image", "a PDF document", "a ZIP archive or .docx document", ...;
// empty for any other file.
std::string_view KindOfBinaryFile(std::string_view bytes);

}  // namespace quorvel
