// Finding the next of a few bytes in a large text, for the loops that walk a
// page from one tag boundary to the next.
#pragma once

#include <cstddef>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace quorvel {

#if defined(__SSE2__)
// The sixteen bytes of `data` from `at` on.
inline __m128i LoadBlock(const char* data, std::size_t at) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at));
}
#endif

// Where the first position of `text` at or after `from` stands that `Test`
// takes, npos when none does: `Test::Fits(text, at)` tells of one position,
// and where the processor has SSE2, `Test::Hits(data, at)` of sixteen at
// once, with 0xFF for each that fits; it may look at `kAfter` bytes beyond
// them. `kSeldom` when positions that fit stand far apart, mostly more than
// 32 bytes: two blocks are then tested at a time, with one branch for both,
// where testing a block that the one before it makes needless costs less
// than the branch saved.
template <typename Test, std::size_t kAfter = 0, bool kSeldom = false>
inline std::size_t FindFirst(std::string_view text, std::size_t from) {
  const std::size_t size = text.size();
  std::size_t at = from;
#if defined(__SSE2__)
  if constexpr (kSeldom) {
    for (; at + 32 + kAfter <= size; at += 32) {
      const auto first = static_cast<unsigned>(_mm_movemask_epi8(Test::Hits(text.data(), at)));
      const auto second =
          static_cast<unsigned>(_mm_movemask_epi8(Test::Hits(text.data(), at + 16)));
      if (const unsigned mask = first | second << 16; mask != 0) {
        return at + static_cast<std::size_t>(__builtin_ctz(mask));
      }
    }
  }
  for (; at + 16 + kAfter <= size; at += 16) {
    if (const int mask = _mm_movemask_epi8(Test::Hits(text.data(), at)); mask != 0) {
      return at + static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(mask)));
    }
  }
#endif
  for (; at < size; ++at) {
    if (Test::Fits(text, at)) {
      return at;
    }
  }
  return std::string_view::npos;
}

// A set of bytes, for FindSequence.
template <char... Bytes>
struct AnyOf {
  static bool Has(char c) { return ((c == Bytes) || ...); }
#if defined(__SSE2__)
  // 0xFF where a byte of `block` is in the set.
  static __m128i Hits(__m128i block) {
    __m128i hits = _mm_setzero_si128();
    ((hits = _mm_or_si128(hits, _mm_cmpeq_epi8(block, _mm_set1_epi8(Bytes)))), ...);
    return hits;
  }
#endif
};

// ASCII letters in either case, for FindSequence: AnyLetter<'t'> is "t" or
// "T". A byte with the case bit set is the lower-case letter only when it is
// one of the two.
template <char... Lower>
struct AnyLetter {
  static bool Has(char c) { return (((c | 0x20) == Lower) || ...); }
#if defined(__SSE2__)
  static __m128i Hits(__m128i block) {
    const __m128i folded = _mm_or_si128(block, _mm_set1_epi8(0x20));
    __m128i hits = _mm_setzero_si128();
    ((hits = _mm_or_si128(hits, _mm_cmpeq_epi8(folded, _mm_set1_epi8(Lower)))), ...);
    return hits;
  }
#endif
};

#if defined(__SSE2__)
// 0xFF where a byte of the sixteen of `data` from `at` on is in `Set` (an
// AnyOf or AnyLetter).
template <typename Set>
inline __m128i HitsAt(const char* data, std::size_t at) {
  return Set::Hits(LoadBlock(data, at));
}
#endif

// The test of FindSequence: a byte in `First`, and bytes in each of `Then`
// after it, one for each set, in order; a byte the text ends before is
// taken to fit, so that a caller can tell what the next piece of a text may
// bring.
template <typename First, typename... Then>
struct SequenceTest {
#if defined(__SSE2__)
  static __m128i Hits(const char* data, std::size_t at) {
    __m128i hits = HitsAt<First>(data, at);
    std::size_t next = at;
    ((hits = _mm_and_si128(hits, HitsAt<Then>(data, ++next))), ...);
    return hits;
  }
#endif
  static bool Fits(std::string_view text, std::size_t at) {
    if (!First::Has(text[at])) {
      return false;
    }
    std::size_t next = at;
    bool fits = true;
    ((fits = fits && (++next >= text.size() || Then::Has(text[next]))), ...);
    return fits;
  }
};

// Where the first byte of `text` at or after `from` stands that is in
// `First`, and that bytes in each of `Then` follow, as SequenceTest takes
// them; npos when none does. FindSeldomSequence for sequences that stand far
// apart (see FindFirst).
template <typename First, typename... Then>
inline std::size_t FindSequence(std::string_view text, std::size_t from) {
  return FindFirst<SequenceTest<First, Then...>, sizeof...(Then)>(text, from);
}

template <typename First, typename... Then>
inline std::size_t FindSeldomSequence(std::string_view text, std::size_t from) {
  return FindFirst<SequenceTest<First, Then...>, sizeof...(Then), true>(text, from);
}

// Where the first byte of `text` at or after `from` that is one of `Bytes`
// stands; npos when none does. Sixteen bytes are compared at once where the
// processor has SSE2, every x86-64 among them; elsewhere (the browser) one
// at a time. Inline: the bytes sought are usually a dozen bytes apart, too
// close for a call to pay.
template <char... Bytes>
inline std::size_t FindAnyByte(std::string_view text, std::size_t from) {
  return FindSequence<AnyOf<Bytes...>>(text, from);
}

}  // namespace quorvel
