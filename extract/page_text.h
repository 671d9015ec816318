// What every extraction stage shares about a page's text: the texts it hands
// on are safe HTML text, and its tags may hold ">" in quoted values.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "util/byte_search.h"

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

// Where the next "<" at or after `from` in `text` stands that opens or
// closes a tag whose name starts with a byte of `First` and then one of
// `Second` ("<td" or "</td" for AnyLetter<'t'>, AnyLetter<'d'>); npos when
// none does. Such tags stand far apart, and sixteen positions are tested at
// once. In the last few bytes, where the text may end before the name does,
// every "<" is taken: the caller reads the name.
template <typename First, typename Second>
std::size_t FindTagStart(std::string_view text, std::size_t from) {
  struct Test {
#if defined(__SSE2__)
    static __m128i Hits(const char* data, std::size_t at) {
      const __m128i opening =
          _mm_and_si128(HitsAt<First>(data, at + 1), HitsAt<Second>(data, at + 2));
      const __m128i closing =
          _mm_and_si128(HitsAt<AnyOf<'/'>>(data, at + 1),
                        _mm_and_si128(HitsAt<First>(data, at + 2), HitsAt<Second>(data, at + 3)));
      return _mm_and_si128(HitsAt<AnyOf<'<'>>(data, at), _mm_or_si128(opening, closing));
    }
#endif
    static bool Fits(std::string_view text, std::size_t at) { return text[at] == '<'; }
  };
  return FindFirst<Test, 3, /*kSeldom=*/true>(text, from);
}

// `text` as safe HTML text: every "<" written "&lt;" and every ">" "&gt;";
// everything else, character references included ("&amp;", "&#39;"), stays
// as written, so a template may print it unescaped.
std::string SafeHtmlText(std::string_view text);

}  // namespace quorvel
