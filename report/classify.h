// Finisher groups, statistics and counts from the results rows.
#pragma once

#include <string>

#include "extract/event_details.h"
#include "extract/page_language.h"
#include "report/context.h"
#include "util/text_lines.h"

namespace quorvel {

// Walks the TAB-separated results `rows` of a page in `language` once and
// adds to `context` the statistics, the four finisher groups, the milestones,
// "first_finishers", "average_time", "participants" and
// "registered_participants". Placings are compared with the event's number
// in `details`; without one, no placing matches the event.
// A row counts when its first cell is a whole number in the 32-bit signed
// range (an optional sign, then decimal digits). A time that cannot be read,
// or lies beyond the clock (minutes or seconds above 59, hours above 23),
// makes the row a participant without a finish time. A note that begins with
// the language's new-PB or first-timer note marks those achievements, its
// age-grade words follow the grade in the age cell, and placings are written
// as its ordinals.
// "first_finishers" lists the first three finishers of each gender word (the
// start of the gender cell; a cell shown as blank has none) by position,
// with their times, clubs, run counts (also as placings of `language`) and
// whether they ran a new PB or came here for the first time, one group per
// word in the order of its first finisher; rows without a gender word, a
// name or a time are left out, and the table is missing when no row is left.
// Then, each only when it has an entry: "visitors", the first timers here
// with more than one parkrun, in finishing order ({name, value: run count},
// and "parkruns", their run counts added up); "clubs", the number of
// distinct clubs of the finishers and the three with most finishers ({name,
// value: finishers}, a tie in the order of first appearance); "juniors",
// the number of finishers whose age category starts with "J". At an event
// whose name ends in "junior parkrun" the milestones are the junior ones
// (see AddMilestone); the unofficial ones are sorted by run count.
// Returns false with "No participant data extracted." when no row counts;
// nothing is stored then.
bool ClassifyResults(const TextLines& rows, const EventDetails& details,
                     const PageLanguage& language, Context& context, std::string& message);

}  // namespace quorvel
