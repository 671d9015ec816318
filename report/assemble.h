// From a saved results page to the complete template context.
#pragma once

#include <filesystem>
#include <ostream>
#include <string>
#include <string_view>

#include "extract/page_language.h"
#include "report/context.h"

namespace quorvel {

// Reads the page at `path` (see ReadSavedPage) and runs the extraction stages
// in order, each reading the page's one text, filling `context`; the page is
// let go once they have read it, before its locale's forms are made. Stops
// at the first stage that fails and returns false with its message: the open
// error or that of a wrong file (extract/wrong_file.h), "Failed to extract
// event details from file.", "No participant data extracted.", "Could not
// extract volunteers data." or "Error processing volunteers data.". A page
// with neither the event heading nor a table gets the message for a wrong
// file, kIsNoResultsPage.
// `message` is empty on success. The page is read in its own language (see
// DetectPageLanguage), whose code goes to "language" once the event details
// are found, together with "date_iso" and "date_long" when the date can be
// read (see ReadEventDate); the language itself goes to `language` when
// given, for the report to be written in. Warnings of reading the page (its
// character set; its words overruling the language it claims; its being a
// page of the results history, see HistoryPageWarning) go to `warnings`. A
// search over its limit throws PatternTooComplex (extract/regex_engine.h)
// and leaves `context` part-filled.
bool AssembleReportData(const std::filesystem::path& path, Context& context, std::string& message,
                        std::ostream& warnings, PageLanguage* language = nullptr);

// The same on `bytes`, the content of a file named `name` in the messages
// for a wrong file (a name in place of the path: the same messages as the
// command line's), warnings going to `warnings`. Throws as above.
bool AssembleReportDataFromBytes(std::string bytes, std::string_view name, Context& context,
                                 std::string& message, std::ostream& warnings,
                                 PageLanguage* language = nullptr);

// The same on the bytes of a page already read, taken as the file's content
// would be (see SavedPageText), named "page" in the messages for a wrong
// file; warnings are not shown. Throws as above.
bool AssembleReportDataFromText(std::string_view text, Context& context, std::string& message,
                                PageLanguage* language = nullptr);

}  // namespace quorvel
