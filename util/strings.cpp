#include "util/strings.h"

#include <algorithm>
#include <array>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

namespace {

// A needle, as FindText and FindLastText look for it: whether it stands at a
// position, and where the processor has SSE2, at which of sixteen
// positions its first and last bytes stand, the candidates.
class Needle {
 public:
  Needle(std::string_view needle, bool ignoring_case)
      : needle_(needle),
        ignoring_case_(ignoring_case)
#if defined(__SSE2__)
        ,
        first_(needle.front(), ignoring_case),
        last_(needle.back(), ignoring_case)
#endif
  {
  }

  bool At(std::string_view text, std::size_t at) const {
    const std::string_view window = text.substr(at, needle_.size());
    return ignoring_case_ ? StartsWithIgnoringAsciiCase(window, needle_) : window == needle_;
  }

#if defined(__SSE2__)
  // A bit for each of the sixteen positions from `block` on.
  unsigned Candidates(const char* data, std::size_t block) const {
    return static_cast<unsigned>(_mm_movemask_epi8(
        _mm_and_si128(first_.At(data + block), last_.At(data + block + needle_.size() - 1))));
  }
#endif

 private:
#if defined(__SSE2__)
  // A test of sixteen bytes at once for one byte of the needle: 0xFF where a
  // byte is `c`, or, ignoring case and `c` a letter, `c` in the other case.
  // With the case bit set, a byte is the lower-case letter only when it is
  // one of the two.
  class BytesLike {
   public:
    BytesLike(char c, bool ignoring_case)
        : fold_(_mm_set1_epi8(ignoring_case && AsciiLower(c) != AsciiUpper(c) ? 0x20 : 0)),
          byte_(_mm_set1_epi8(ignoring_case ? AsciiLower(c) : c)) {}

    __m128i At(const char* data) const {
      const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data));
      return _mm_cmpeq_epi8(_mm_or_si128(block, fold_), byte_);
    }

   private:
    __m128i fold_;
    __m128i byte_;
  };
#endif

  std::string_view needle_;
  bool ignoring_case_;
#if defined(__SSE2__)
  BytesLike first_;
  BytesLike last_;
#endif
};

// Where `needle` first occurs in `text` at or after `from`, its ASCII letters
// in either case with `ignoring_case`. Where the processor has SSE2, sixteen
// positions at a time are tested by the needle's first and last bytes, and
// the needle is compared whole only where both fit: on a page, the bytes of
// its words stand next to each other seldom, but each of them is common.
// Elsewhere (the browser) a Horspool search, which skips by the window's last
// byte.
std::size_t FindText(std::string_view text, std::string_view needle_text, std::size_t from,
                     bool ignoring_case) {
  const std::size_t length = needle_text.size();
  if (length == 0 || from > text.size() || text.size() - from < length) {
    return std::string_view::npos;
  }
  const Needle needle(needle_text, ignoring_case);
  std::size_t at = from;
#if defined(__SSE2__)
  // The first candidate from `block` on, of those `mask` has, that fits.
  const auto first_fit = [&](std::size_t block, unsigned mask) {
    for (; mask != 0; mask &= mask - 1) {
      if (const std::size_t candidate = block + static_cast<std::size_t>(__builtin_ctz(mask));
          needle.At(text, candidate)) {
        return candidate;
      }
    }
    return std::string_view::npos;
  };
  const char* const data = text.data();
  const std::size_t to_last = length - 1;
  // Two blocks at a time, with one branch for both: candidates are few.
  for (; at + to_last + 32 <= text.size(); at += 32) {
    const unsigned mask = needle.Candidates(data, at) | needle.Candidates(data, at + 16) << 16;
    if (const std::size_t found = first_fit(at, mask); found != std::string_view::npos) {
      return found;
    }
  }
  for (; at + to_last + 16 <= text.size(); at += 16) {
    if (const std::size_t found = first_fit(at, needle.Candidates(data, at));
        found != std::string_view::npos) {
      return found;
    }
  }
#else
  // How far the window may move when its last byte is a given byte.
  std::array<std::size_t, 256> shift;
  shift.fill(length);
  const auto forms = [&](char c) {
    return ignoring_case ? std::array<char, 2>{AsciiLower(c), AsciiUpper(c)}
                         : std::array<char, 2>{c, c};
  };
  for (std::size_t i = 0; i + 1 < length; ++i) {
    for (const char form : forms(needle_text[i])) {
      shift[static_cast<unsigned char>(form)] = length - 1 - i;
    }
  }
  for (; at + length <= text.size();
       at += shift[static_cast<unsigned char>(text[at + length - 1])]) {
    if (needle.At(text, at)) {
      return at;
    }
  }
#endif
  // The last few positions, one at a time.
  for (; at + length <= text.size(); ++at) {
    if (needle.At(text, at)) {
      return at;
    }
  }
  return std::string_view::npos;
}

// Where the last `needle` in `text` that ends at or before `end` starts,
// its ASCII letters in either case with `ignoring_case`: as FindText, from
// the end back.
std::size_t FindLastText(std::string_view text, std::string_view needle_text, std::size_t end,
                         bool ignoring_case) {
  const std::size_t length = needle_text.size();
  end = std::min(end, text.size());
  if (length == 0 || end < length) {
    return std::string_view::npos;
  }
  const Needle needle(needle_text, ignoring_case);
  // The positions before `left` are still to be tried, the last first.
  std::size_t left = end - length + 1;
#if defined(__SSE2__)
  for (; left >= 16; left -= 16) {
    const std::size_t at = left - 16;
    for (unsigned mask = needle.Candidates(text.data(), at); mask != 0;) {
      const int bit = 31 - __builtin_clz(mask);
      if (needle.At(text, at + static_cast<std::size_t>(bit))) {
        return at + static_cast<std::size_t>(bit);
      }
      mask &= ~(1U << bit);
    }
  }
#endif
  for (; left > 0; --left) {
    if (needle.At(text, left - 1)) {
      return left - 1;
    }
  }
  return std::string_view::npos;
}

}  // namespace

std::size_t FindLastIgnoringAsciiCase(std::string_view text, std::string_view needle,
                                      std::size_t end) {
  return FindLastText(text, needle, end, /*ignoring_case=*/true);
}

std::size_t FindIgnoringAsciiCase(std::string_view text, std::string_view needle,
                                  std::size_t from) {
  return FindText(text, needle, from, /*ignoring_case=*/true);
}

std::size_t FindExactly(std::string_view text, std::string_view needle, std::size_t from) {
  return FindText(text, needle, from, /*ignoring_case=*/false);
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
