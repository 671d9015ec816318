// The names of the event's volunteers.
#pragma once

#include "util/text_lines.h"

namespace quorvel {

// Replaces the page held in `lines` by the volunteer names, one per line, in
// page order: the data-name of each row of the volunteers table when the page
// has one (pages saved since the 2026 redesign), else the names after the
// thank-you sentence, tags removed. Returns false when the page has neither.
bool ExtractVolunteers(TextLines& lines);

}  // namespace quorvel
