// What every extraction stage shares about a page's text: the texts it hands
// on are safe HTML text, and its tags may hold ">" in quoted values.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace quorvel {

// The inside of a tag after its name, up to (not including) its closing ">",
// as a pattern: a quoted attribute value may hold ">" and "<", as in
//   <tr class="Volunteers-table-row" data-name="A > B">
inline constexpr std::string_view kTagInsidePattern = "[^>\"']*(?:(?:\"[^\"]*\"|'[^']*')[^>\"']*)*";

// Where the ">" stands that ends a tag whose inside (kTagInsidePattern)
// starts at `from` in `text`: the first ">" that no quoted value holds; npos
// when the text ends first, or a quoted value opens there and never closes.
// What kTagInsidePattern followed by ">" matches from `from` runs to it.
std::size_t TagEnd(std::string_view text, std::size_t from);

// `text` as safe HTML text: every "<" written "&lt;" and every ">" "&gt;";
// everything else, character references included ("&amp;", "&#39;"), stays
// as written, so a template may print it unescaped.
std::string SafeHtmlText(std::string_view text);

}  // namespace quorvel
