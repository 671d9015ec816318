#include "util/strings.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace quorvel {
namespace {

TEST(AsciiCase, ChangesAsciiLettersOnly) {
  // "É" is two UTF-8 bytes that must come through untouched.
  EXPECT_EQ(AsciiLower("BuiltIn-\xC3\x89 9_Z"), "builtin-\xC3\x89 9_z");
  EXPECT_EQ(AsciiUpper("builtin-\xC3\xA9 9_a"), "BUILTIN-\xC3\xA9 9_A");
  EXPECT_TRUE(EqualsIgnoringAsciiCase("ISO-8859-1", "iso-8859-1"));
  EXPECT_FALSE(EqualsIgnoringAsciiCase("iso", "iso-8859-1"));
  // Upper and lower case of one accented letter, but their second bytes, 89 and A9, are not ASCII
  // letters and so stay different.
  EXPECT_FALSE(EqualsIgnoringAsciiCase("\xC3\x89", "\xC3\xA9"));
  EXPECT_TRUE(StartsWithIgnoringAsciiCase("Content-Type: text/html", "content-type:"));
  // The text is shorter than the prefix, though it agrees as far as it goes.
  EXPECT_FALSE(StartsWithIgnoringAsciiCase("Content", "content-type:"));
}

TEST(FindIgnoringAsciiCase, FindsTheFirstOccurrenceInEitherCase) {
  constexpr auto npos = std::string_view::npos;
  // An empty needle is found nowhere, unlike with std::string_view::find, which would return the
  // start position.
  const struct {
    std::string_view text;
    std::string_view needle;
    std::size_t from;
    std::size_t found;
  } cases[] = {
      {"These VOLUNTEERS made it happen", "volunteers made", 0, 6},
      {"volunteers", "Volunteers", 0, 0},
      {"abcabcABD", "abd", 0, 6},  // a near match first, then the skip lands right
      {"aXaxAX", "ax", 1, 2},      // from a later start
      {"aXaxAX", "ax", 5, npos},
      {"short", "much longer needle", 0, npos},
      {"anything", "", 0, npos},
      {"\xC3\x89t\xC3\xA9", "\xC3\xA9", 0, 3},  // UTF-8 bytes match only as they are
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FindIgnoringAsciiCase(c.text, c.needle, c.from), c.found)
        << c.text << " / " << c.needle;
  }
}

// Long texts, where sixteen positions are tested at once: every needle is
// found where a plain search finds it, in either case or as written, from
// every start or back from every end, whether it stands at the start,
// across the sixteen, or in the last bytes.
TEST(FindIgnoringAsciiCase, FindsWhatAPlainSearchFindsInLongTexts) {
  std::mt19937 random(26);
  const std::string letters = "aAbB :";
  const auto lower = [](std::string text) {
    for (char& c : text) {
      c = AsciiLower(c);
    }
    return text;
  };
  for (int round = 0; round < 3000; ++round) {
    std::string text(std::uniform_int_distribution<std::size_t>(0, 80)(random), ' ');
    for (char& c : text) {
      c = letters[std::uniform_int_distribution<std::size_t>(0, letters.size() - 1)(random)];
    }
    std::string needle(std::uniform_int_distribution<std::size_t>(1, 6)(random), ' ');
    for (char& c : needle) {
      c = letters[std::uniform_int_distribution<std::size_t>(0, letters.size() - 1)(random)];
    }
    const std::size_t from = std::uniform_int_distribution<std::size_t>(0, text.size())(random);
    ASSERT_EQ(FindExactly(text, needle, from), text.find(needle, from)) << text << " / " << needle;
    ASSERT_EQ(FindIgnoringAsciiCase(text, needle, from), lower(text).find(lower(needle), from))
        << text << " / " << needle;
    // From the end back: the last that ends at or before `from`.
    const auto last = [&](const std::string& in, const std::string& word) {
      return from < word.size() ? std::string::npos : in.rfind(word, from - word.size());
    };
    ASSERT_EQ(FindLastIgnoringAsciiCase(text, needle, from), last(lower(text), lower(needle)))
        << text << " / " << needle;
  }
}

// There is one field more than there are separators: "|a|" has two and gives three fields, and
// empty text gives a single empty one.
TEST(SplitFields, KeepsEmptyFields) {
  const struct {
    const char* text;
    std::vector<std::string> fields;
  } cases[] = {
      {"", {""}},
      {"a", {"a"}},
      {"a||b", {"a", "", "b"}},
      {"|a|", {"", "a", ""}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SplitFields(c.text, '|'), c.fields) << c.text;
  }
}

}  // namespace
}  // namespace quorvel
