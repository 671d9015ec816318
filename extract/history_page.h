// Telling a page of the event's results history from its latest results.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quorvel {

// The event number that `address` names when it is a page of an event's
// results history: "1" for ".../results/1/" (the number followed by "/",
// "?", "#" or nothing) or ".../results/weeklyresults/?runSeqNumber=1", and ""
// for the event history, ".../results/eventhistory/". Nothing for any other
// address, the latest results among them.
std::optional<std::string> HistoryEventNumber(std::string_view address);

// The warning for a page that says it is not its event's latest results:
// its saved-from comment, a canonical link or its short link, in the part of
// the page before "<body" (the whole page when it has none), names a page of
// the results history (see HistoryEventNumber).
//   <!-- saved from url=(0048)https://www.parkrun.org.uk/riverside/results/1/ -->
//   <link rel="canonical" href="https://www.parkrun.org.uk/riverside/results/1/">
//   <link rel='shortlink' href='https://www.parkrun.org.uk/riverside/results/1/' />
// It names `event_number`, else the number in the address:
//   Warning: this page is the results of event #1, not the latest results;
//   its run counts are today's, so milestones and first parkruns may not be
//   that day's.
// (one line), or without either "Warning: this page is not the latest
// results; its run counts ..." Empty for every other page. Reads the page in
// time that grows with its size alone.
std::string HistoryPageWarning(std::string_view page, std::string_view event_number);

}  // namespace quorvel
