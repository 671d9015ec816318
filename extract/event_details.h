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
// NormaliseLineEnds). Returns false with "Failed to extract event details
// from file." when the event heading is missing; `message` is untouched on
// success.
bool ExtractEventDetails(std::string_view page, Context& context, std::string& message);

// Adds the twelve members of the "link" table to `link`; returns false,
// adding nothing, when `home` is empty.
bool BuildEventLinks(std::string_view home, std::string_view event_name,
                     std::string_view event_number, Context& link);

}  // namespace quorvel
