// The names of the event's volunteers.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "extract/page_language.h"
#include "util/text_lines.h"

namespace quorvel {

// One row of the volunteers table of pages saved since the 2026 redesign:
//   <tr class="Volunteers-table-row" data-name="Ann SMITH" data-club=""
//       data-role="Timekeeper,Run Report Writer," data-volunteercredits="25">
struct VolunteerRow {
  std::string name;                // safe HTML text, as in the names
  std::vector<std::string> roles;  // as written, in order, none empty
  std::int32_t credits = -1;       // -1 when not given as a whole number
};

// The volunteer names of `page`, the text of the page's list of lines (see
// NormaliseLineEnds), one per line of `names`, in page order: the data-name
// of each row of the volunteers table when the page has one (pages saved
// since the 2026 redesign); else the names after the thank-you sentence, tags
// removed; else the texts of the links in the paragraph under the volunteers
// heading (a sentence in words not known). Each name is safe HTML text
// (SafeHtmlText); a tag runs to the ">" that ends it, past any in a quoted
// value. Returns false when the page has none of these; `names` is then not
// used. The sentence is that of the page's `words`. When `rows` is given, it
// receives the rows of the volunteers table, names, roles and credits, in
// page order; none when the page has no such table.
bool ExtractVolunteers(std::string_view page, const PageWords& words, TextLines& names,
                       std::vector<VolunteerRow>* rows = nullptr);

}  // namespace quorvel
