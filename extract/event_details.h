// The event's name, date, number, place, contact address and web links.
#pragma once

#include <string>
#include <string_view>

#include "util/text_lines.h"

namespace quorvel {

// The scheme and host of the parkrun wiki that the wiki links point to.
inline constexpr std::string_view kWikiBaseUrl = "https://wiki.parkrun.com";

// The event's web addresses, made from its home address (see BuildEventLinks).
struct EventLinks {
  std::string home;  // "https://www.parkrun.org.uk/riverside/"; empty when not known
  std::string results, latest_results, history, search, age_category_records, roster, course;
  std::string wiki, new_run_club, new_volunteer_club;
};

// What a results page tells of its event, each text as safe HTML text
// (SafeHtmlText).
struct EventDetails {
  // Whether the event's heading was found; without it, only `place_name` and
  // `email` hold anything.
  bool found = false;
  std::string event_name;        // "Riverside parkrun"
  std::string date;              // as the page writes it: "16/08/2025"
  std::string event_number;      // "491"
  std::string event_short_name;  // "Riverside"
  std::string place_name;        // "Riverside Park"; "parkrun" when the page names none
  EventLinks link;               // from the page's short link
  std::string email;             // the contact address with its query; empty when none
};

// Fills `details` from `page`, the text of the page's list of lines (see
// NormaliseLineEnds). Returns false with "Failed to extract event details
// from file." when the event heading is missing; `message` is untouched on
// success. Reads the page in time that grows with its size alone.
bool ExtractEventDetails(std::string_view page, EventDetails& details, std::string& message);

// Group 1 of `link_pattern` for the page's last short link: of the words
// "shortlink" whose first "=" after them (not right after them) is followed
// by any one character and a text that `link_pattern` matches there, the
// last one. Empty when there is none.
//   <link rel='shortlink' href='https://www.parkrun.org.uk/riverside/?p=93329' />
std::string FindShortLink(std::string_view page, std::string_view link_pattern);

// Fills every address of `link` from `home` (ending in "/"), the event's
// name and number; returns false, leaving `link` as it was, when `home` is
// empty.
bool BuildEventLinks(std::string_view home, std::string_view event_name,
                     std::string_view event_number, EventLinks& link);

}  // namespace quorvel
