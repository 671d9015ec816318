#include "extract/page_text.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "util/byte_search.h"

namespace quorvel {
namespace {

// Where the next `c` stands in `text` from `from`, or its size.
std::size_t Next(std::string_view text, std::size_t from, char c) {
  const void* found = std::memchr(text.data() + from, c, text.size() - from);
  return found == nullptr ? text.size() : static_cast<const char*>(found) - text.data();
}

}  // namespace

std::string SafeHtmlText(std::string_view text) {
  std::string safe;
  safe.reserve(text.size());
  std::size_t less = Next(text, 0, '<');
  std::size_t greater = Next(text, 0, '>');
  std::size_t done = 0;
  // Only the bracket just written is searched for again, so neither scan goes over the same bytes
  // twice. For "1<2", `less` is 1 and `greater` 3, the size; after one round both are 3 and the
  // tail "2" remains.
  while (less < text.size() || greater < text.size()) {
    const std::size_t at = std::min(less, greater);
    safe.append(text.substr(done, at - done));
    if (at == less) {
      safe += "&lt;";
      less = Next(text, at + 1, '<');
    } else {
      safe += "&gt;";
      greater = Next(text, at + 1, '>');
    }
    done = at + 1;
  }
  safe.append(text.substr(done));
  return safe;
}

// Quotes and ">" are taken sixteen bytes at a time where the processor has
// SSE2: a block's three kinds of byte are found at once, and then passed
// through in order, the open quote, if any, saying which of them counts.
// Most tags hold a quoted value or two within a block or two.
std::size_t TagEnd(std::string_view text, std::size_t from) {
  const std::size_t size = text.size();
  std::size_t at = from;
  char quote = '\0';  // the quote of the value open at `at`, if any
#if defined(__SSE2__)
  for (; at + 16 <= size; at += 16) {
    const __m128i block = LoadBlock(text.data(), at);
    const auto where = [&](char c) {
      return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, _mm_set1_epi8(c))));
    };
    const unsigned closes = where('>');
    const unsigned doubles = where('"');
    const unsigned singles = where('\'');
    unsigned left = closes | doubles | singles;  // the bytes not yet passed
    while (left != 0) {
      const unsigned ends = quote == '\0' ? left : left & (quote == '"' ? doubles : singles);
      if (ends == 0) {
        break;  // the value runs on into the next block
      }
      const unsigned bit = ends & (0U - ends);
      if (quote == '\0' && (closes & bit) != 0) {
        return at + static_cast<std::size_t>(__builtin_ctz(bit));
      }
      quote = quote != '\0' ? '\0' : (doubles & bit) != 0 ? '"' : '\'';
      left &= ~(bit | (bit - 1));
    }
  }
#endif
  for (; at < size; ++at) {
    const char c = text[at];
    if (quote != '\0') {
      quote = c == quote ? '\0' : quote;
    } else if (c == '>') {
      return at;
    } else if (c == '"' || c == '\'') {
      quote = c;
    }
  }
  return std::string_view::npos;
}

}  // namespace quorvel
