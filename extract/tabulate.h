// The results table of a saved page, as one text line per table row.
#pragma once

#include <string_view>

#include "util/text_lines.h"

namespace quorvel {

// Replaces the page held in `lines` by its table rows: one line per row of
// every table (nested ones included), the cells' texts without tags and with
// a space for every TAB, separated by `separator`. A page without a table
// gives no lines.
void TabulateResults(TextLines& lines, std::string_view separator);

// The same for a page given as the text of its list of lines (see
// NormaliseLineEnds): `rows` gets the table rows.
void TabulateResultsFromText(std::string_view page, std::string_view separator, TextLines& rows);

}  // namespace quorvel
