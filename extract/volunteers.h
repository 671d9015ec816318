// The names of the event's volunteers.
#pragma once

#include <string_view>

#include "extract/page_language.h"
#include "util/text_lines.h"

namespace quorvel {

// Replaces the page held in `lines` by the volunteer names, one per line, in
// page order: the data-name of each row of the volunteers table when the page
// has one (pages saved since the 2026 redesign); else the names after the
// thank-you sentence, tags removed; else the texts of the links in the
// paragraph under the volunteers heading (a sentence in words not known).
// Returns false when the page has none of these. The sentence is the English
// one here, that of `words` in the overloads that take them.
bool ExtractVolunteers(TextLines& lines);
bool ExtractVolunteers(const PageWords& words, TextLines& lines);

// The same for a page given as text (only the text of its list of lines
// counts): `names` gets the names, and is not used by callers on false.
bool ExtractVolunteersFromText(std::string_view page, TextLines& names);
bool ExtractVolunteersFromText(std::string_view page, const PageWords& words, TextLines& names);

}  // namespace quorvel
