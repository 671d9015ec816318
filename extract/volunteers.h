// The names of the event's volunteers.
#pragma once

#include "util/text_lines.h"

namespace quorvel {

// Replaces the page held in `lines` by the volunteer names, one per line, in
// page order. Returns false when the page lists no volunteers.
bool ExtractVolunteers(TextLines& lines);

}  // namespace quorvel
