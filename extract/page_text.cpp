#include "extract/page_text.h"

#include <algorithm>
#include <cstring>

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

std::size_t TagEnd(std::string_view text, std::size_t from) {
  std::size_t at = from;
  for (;;) {
    const std::size_t stop = FindAnyByte<'>', '"', '\''>(text, at);
    if (stop == std::string_view::npos || text[stop] == '>') {
      return stop;
    }
    const std::size_t quote_end =
        text[stop] == '"' ? FindAnyByte<'"'>(text, stop + 1) : FindAnyByte<'\''>(text, stop + 1);
    if (quote_end == std::string_view::npos) {
      return std::string_view::npos;
    }
    at = quote_end + 1;
  }
}

}  // namespace quorvel
