// The event's name, date, number, place, contact address and web links.
#pragma once

#include <string>
#include <string_view>

#include "util/context_tree.h"
#include "util/text_lines.h"

namespace quorvel {

// The scheme and host of the parkrun wiki that the wiki links point to.
inline constexpr std::string_view kWikiBaseUrl = "https://wiki.parkrun.com";

// Adds event_name, date, event_number, event_short_name, place_name, link and
// email to `context` from `page`, the text of the page's list of lines (see
// NormaliseLineEnds), each as safe HTML text (SafeHtmlText). Returns false
// with "Failed to extract event details from file." when the event heading
// is missing; `message` is untouched on success. Reads the page in time that
// grows with its size alone.
bool ExtractEventDetails(std::string_view page, Context& context, std::string& message);

// Group 1 of `link_pattern` for the page's last short link: of the words
// "shortlink" whose first "=" after them (not right after them) is followed
// by any one character and a text that `link_pattern` matches there, the
// last one. Empty when there is none.
//   <link rel='shortlink' href='https://www.parkrun.org.uk/riverside/?p=93329' />
std::string FindShortLink(std::string_view page, std::string_view link_pattern);

// Adds the twelve members of the "link" table to `link`; returns false,
// adding nothing, when `home` is empty.
bool BuildEventLinks(std::string_view home, std::string_view event_name,
                     std::string_view event_number, Context& link);

}  // namespace quorvel
