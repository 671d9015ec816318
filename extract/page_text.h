// What every extraction stage shares about a page's text: the texts it hands
// on are safe HTML text, and its tags may hold ">" in quoted values.
#pragma once

#include <string>
#include <string_view>

namespace quorvel {

// The inside of a tag after its name, up to (not including) its closing ">",
// as a pattern: a quoted attribute value may hold ">" and "<", as in
//   <tr class="Volunteers-table-row" data-name="A > B">
inline constexpr std::string_view kTagInsidePattern = "[^>\"']*(?:(?:\"[^\"]*\"|'[^']*')[^>\"']*)*";

// `text` as safe HTML text: every "<" written "&lt;" and every ">" "&gt;";
// everything else, character references included ("&amp;", "&#39;"), stays
// as written, so a template may print it unescaped.
std::string SafeHtmlText(std::string_view text);

}  // namespace quorvel
