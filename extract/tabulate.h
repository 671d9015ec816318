// The results table of a saved page, as one text line per table row.
#pragma once

#include <cstddef>
#include <string_view>

#include "util/text_lines.h"

namespace quorvel {

// The table rows of `page`, the text of the page's list of lines (see
// NormaliseLineEnds), into `rows`: one line per row of every table (nested
// ones included), the cells' texts without tags and with a space for every
// TAB, separated by `separator`, as safe HTML text (SafeHtmlText). A tag
// runs to the ">" that ends it, past any in a quoted value. A page without a
// table gives no lines. Each search either ends in time that grows with the
// page or throws PatternTooComplex.
void TabulateResults(std::string_view page, std::string_view separator, TextLines& rows);

// The table lines are joined and rewritten in pieces of about this many
// bytes, so that they are never held whole beside the page.
inline constexpr std::size_t kTabulatePieceSize = 64 * 1024;

// The same, in pieces of about `piece_size` bytes: the rows are the same for
// every size.
void TabulateResults(std::string_view page, std::string_view separator, TextLines& rows,
                     std::size_t piece_size);

}  // namespace quorvel
