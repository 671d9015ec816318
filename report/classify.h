// Finisher groups, statistics and counts from the results rows.
#pragma once

#include <string>

#include "report/context.h"
#include "util/text_lines.h"

namespace quorvel {

// Walks the TAB-separated results `rows` once and adds to `context` (which
// already holds "event_number") the statistics, the four finisher groups, the
// milestones, "average_time", "participants" and "registered_participants".
// Returns false with "No participant data extracted." when no row has a
// whole-number position; nothing is stored then.
bool ClassifyResults(const TextLines& rows, Context& context, std::string& message);

}  // namespace quorvel
