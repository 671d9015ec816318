#include "util/byte_search.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace quorvel {
namespace {

// What FindSequence<AnyOf<'<'>, AnyLetter<'t'>, AnyOf<' ', '>'>> finds, a
// byte at a time; bytes past the end fit.
std::size_t PlainFind(std::string_view text, std::size_t from) {
  const auto fits = [&](std::size_t at, auto has) { return at >= text.size() || has(text[at]); };
  for (std::size_t at = from; at < text.size(); ++at) {
    if (text[at] == '<' && fits(at + 1, [](char c) { return c == 't' || c == 'T'; }) &&
        fits(at + 2, [](char c) { return c == ' ' || c == '>'; })) {
      return at;
    }
  }
  return std::string_view::npos;
}

// Sixteen or thirty-two positions are tested at once: whatever the block a
// sequence falls in, or across, both searches find what a search of one
// byte at a time finds, also where the sequence is cut off by the text's
// end.
TEST(FindSequence, FindsWhatAPlainSearchFindsInEveryBlock) {
  std::mt19937 random(16);
  const std::string bytes = "<tT >x";
  for (int round = 0; round < 4000; ++round) {
    // Mostly plain bytes, so that the sequences stand apart.
    std::string text(std::uniform_int_distribution<std::size_t>(0, 100)(random), 'x');
    for (char& c : text) {
      if (std::uniform_int_distribution<int>(0, 9)(random) == 0) {
        c = bytes[std::uniform_int_distribution<std::size_t>(0, bytes.size() - 1)(random)];
      }
    }
    const std::size_t from = std::uniform_int_distribution<std::size_t>(0, text.size())(random);
    using Lt = AnyOf<'<'>;
    using T = AnyLetter<'t'>;
    using End = AnyOf<' ', '>'>;
    ASSERT_EQ((FindSequence<Lt, T, End>(text, from)), PlainFind(text, from)) << text << " " << from;
    ASSERT_EQ((FindSeldomSequence<Lt, T, End>(text, from)), PlainFind(text, from))
        << text << " " << from;
  }
}

}  // namespace
}  // namespace quorvel
