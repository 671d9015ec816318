/*
 * Text helpers that fold only the ASCII letters, so the bytes of multi-byte UTF-8 characters pass
 * unchanged. The comparisons fold both sides byte by byte without building new strings, and the
 * search builds on the prefix test.
 */
#include "util/strings.h"

#include <algorithm>
#include <array>

namespace quorvel {

char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

char AsciiUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

std::string AsciiLower(std::string_view text) {
  std::string lower(text);
  std::transform(lower.begin(), lower.end(), lower.begin(), [](char c) { return AsciiLower(c); });
  return lower;
}

std::string AsciiUpper(std::string_view text) {
  std::string upper(text);
  std::transform(upper.begin(), upper.end(), upper.begin(), [](char c) { return AsciiUpper(c); });
  return upper;
}

bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && StartsWithIgnoringAsciiCase(a, b);
}

bool StartsWithIgnoringAsciiCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() &&
         std::equal(prefix.begin(), prefix.end(), text.begin(),
                    [](char a, char b) { return AsciiLower(a) == AsciiLower(b); });
}

std::size_t FindIgnoringAsciiCase(std::string_view text, std::string_view needle,
                                  std::size_t from) {
  const std::size_t length = needle.size();
  // The test of `from` comes before the subtraction, which would wrap otherwise. An empty needle
  // is never found.
  if (length == 0 || from > text.size() || text.size() - from < length) {
    return std::string_view::npos;
  }
  // How far the window may move when its last byte is a given byte.
  std::array<std::size_t, 256> shift;
  shift.fill(length);
  // The needle's last byte is left out, since its shift would be 0 and the search would stand
  // still. For "table" the shifts are t 4, a 3, b 2, l 1 and 5 for the rest; a repeated letter
  // keeps its smallest shift, so no match is jumped over. Both cases are entered because the
  // text's byte is looked up unfolded.
  for (std::size_t i = 0; i + 1 < length; ++i) {
    const char c = needle[i];
    shift[static_cast<unsigned char>(AsciiLower(c))] = length - 1 - i;
    shift[static_cast<unsigned char>(AsciiUpper(c))] = length - 1 - i;
  }
  // The window's last byte is looked at for the shift anyway: only a window
  // whose last byte fits is compared whole.
  const char last = AsciiLower(needle[length - 1]);
  for (std::size_t at = from; at + length <= text.size();
       at += shift[static_cast<unsigned char>(text[at + length - 1])]) {
    if (AsciiLower(text[at + length - 1]) == last &&
        StartsWithIgnoringAsciiCase(text.substr(at, length), needle)) {
      return at;
    }
  }
  return std::string_view::npos;
}

std::vector<std::string> SplitFields(std::string_view text, char separator) {
  std::vector<std::string> fields;
  std::size_t start = 0;
  while (true) {
    const auto end = text.find(separator, start);
    // At the last field `end` is npos and substr stops at the end of the text. Empty fields are
    // kept: "a,,b" gives three, and an empty text gives one empty field.
    fields.emplace_back(text.substr(start, end - start));
    if (end == std::string_view::npos) {
      return fields;
    }
    start = end + 1;
  }
}

}  // namespace quorvel
