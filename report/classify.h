// Finisher groups, statistics and counts from the results rows.
#pragma once

#include <string>

#include "report/context.h"
#include "util/text_lines.h"

namespace quorvel {

// Walks the TAB-separated results `rows` once and adds to `context` the
// statistics, the four finisher groups, the milestones, "average_time",
// "participants" and "registered_participants". Placings are compared with
// the context's "event_number"; without one, no placing matches the event.
// A row counts when its first cell is a whole number in the 32-bit signed
// range (an optional sign, then decimal digits). A time that cannot be read,
// or lies beyond the clock (minutes or seconds above 59, hours above 23),
// makes the row a participant without a finish time.
// Returns false with "No participant data extracted." when no row counts;
// nothing is stored then.
bool ClassifyResults(const TextLines& rows, Context& context, std::string& message);

}  // namespace quorvel
