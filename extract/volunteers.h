// The names of the event's volunteers.
#pragma once

#include <string_view>

#include "util/text_lines.h"

namespace quorvel {

// Replaces the page held in `lines` by the volunteer names, one per line, in
// page order: the data-name of each row of the volunteers table when the page
// has one (pages saved since the 2026 redesign), else the names after the
// thank-you sentence, tags removed. Returns false when the page has neither.
bool ExtractVolunteers(TextLines& lines);

// The same for a page given as text (only the text of its list of lines
// counts): `names` gets the names, and is not used by callers on false.
bool ExtractVolunteersFromText(std::string_view page, TextLines& names);

}  // namespace quorvel
