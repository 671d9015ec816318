// The names of the event's volunteers.
#pragma once

#include <string_view>

#include "extract/page_language.h"
#include "util/text_lines.h"

namespace quorvel {

// The volunteer names of `page`, the text of the page's list of lines (see
// NormaliseLineEnds), one per line of `names`, in page order: the data-name
// of each row of the volunteers table when the page has one (pages saved
// since the 2026 redesign); else the names after the thank-you sentence, tags
// removed; else the texts of the links in the paragraph under the volunteers
// heading (a sentence in words not known). Each name is safe HTML text
// (SafeHtmlText); a tag runs to the ">" that ends it, past any in a quoted
// value. Returns false when the page has none of these; `names` is then not
// used. The sentence is that of the page's `words`.
bool ExtractVolunteers(std::string_view page, const PageWords& words, TextLines& names);

}  // namespace quorvel
