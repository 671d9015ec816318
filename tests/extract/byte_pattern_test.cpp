/*
 * Pins down which regular expressions BytePattern::Compile accepts, then checks that RegexEngine
 * gives the same results with them as with the regex library. For the comparison two engines run
 * side by side: one gets the pattern itself, the other gets it wrapped by ForLibrary in a group
 * that Compile refuses. Both search the same random subjects and must agree on the match, the
 * groups and the replaced text. A last test checks that a search which would take far too long is
 * given up.
 */
#include "extract/byte_pattern.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "extract/regex_engine.h"

namespace quorvel {
namespace {

// Compile returns null for a pattern it does not take, whether that pattern is valid or not. In
// "a*a" the repeat swallows the whole run of a's and would have to hand one back, so it is
// refused. In "^([^0-9]+)([0-9]+).*$" the first repeat stops at the first digit, just where the
// second must begin, so nothing is handed back.
TEST(BytePattern, TakesOnlyPatternsThatNeverBacktrack) {
  struct Case {
    const char* pattern;
    bool native;
  } cases[] = {
      {"(?m)^\\s*<", true},
      {"(?im)^<t[dh][^>]*>|</?t[dh][^>]*>$", true},
      {"(?i)</t[dh][^>]*><t[dh][^>]*>", true},
      {"\\n+$", true},
      {"(?i)(<tr\\s[^>]*>)", true},
      {"^([^0-9]+)([0-9]+).*$", true},
      {"(?mi).*<h1>([^<]+)</h1>.*<span class=\"f\">([^<]+)</span>.*<span>#(\\d+)", true},
      {".*shortlink[^=]+=.(http[^\\?\"'<>\\s]+)", true},
      {"a\\x41[\\x30-\\x39]", true},
      {"^([A-Z]{2}[0-9]{2})([^-%]+%) age grade.*$", true},
      // The repeat would have to give back what the rest needs.
      {"a*a", false},
      {"[a-z]*x?y", false},
      {"\\d+.*x", false},
      {"^(.*)\\s+parkrun$", false},
      // Constructs left to the library.
      {"x(.+?)</p>", false},
      {"a{0,2}", false},
      {"a{2,}", false},
      {"a{2}?", false},
      {"a{2}*", false},
      {"a+{2}", false},
      {"(?:ab)", false},
      {"(a)*", false},
      {"(a|b)", false},
      {"\\bword", false},
      {"[[:alpha:]]", false},
      {"(?i:a)", false},
      {"a*+", false},
      {"(?x)a b", false},
      {"^*", false},
      // Not valid at all.
      {"(a", false},
      {"a)", false},
      {"[a", false},
      {"[z-a]", false},
      {"a\\", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(BytePattern::Compile(c.pattern) != nullptr, c.native) << c.pattern;
  }
}

// The same pattern handed to the library: a group that changes nothing but
// that only the library takes.
std::string ForLibrary(const std::string& pattern) {
  // The start of the pattern proper, past leading option groups. "(?im)^<t" gives 5 and becomes
  // "(?im)(?:^<t)". The options stay outside, since inside the new group they would end with it.
  // Text such as "(?i:a)" is not skipped, because its ":" is no option letter.
  std::size_t body = 0;
  while (pattern.compare(body, 2, "(?") == 0 && pattern.find(')', body) != std::string::npos &&
         pattern.substr(body + 2, pattern.find(')', body) - body - 2).find_first_not_of("ims") ==
             std::string::npos) {
    body = pattern.find(')', body) + 1;
  }
  // The group does not capture, so group numbers stay the same, and it encloses a whole
  // alternation: "(a)|(b)c" becomes "(?:(a)|(b)c)".
  return pattern.substr(0, body) + "(?:" + pattern.substr(body) + ")";
}

TEST(BytePattern, FindsWhatTheLibraryFinds) {
  // Subjects are random strings of the alphabet's bytes and the longer pieces.
  struct Case {
    std::string pattern;
    std::string alphabet;
    // Strings added to the subjects whole, because single random bytes would seldom spell out a
    // tag or an age category.
    std::vector<std::string> pieces = {};
  } cases[] = {
      {"(?m)^\\s*<", " \t\n\r\v\f<a"},
      {"(?i)</tr[^>]*>", "</tTrR> x", {"</tr", "</TR>"}},
      {"(?i)<tr[^>]*>", "<tTrR> x"},
      {"(?im)^<t[dh][^>]*>|</?t[dh][^>]*>$", "</tdhTDH>\n\r\vx"},
      {"(?i)</t[dh][^>]*><t[dh][^>]*>", "</tdhTH>x"},
      {"(?i)<[^>]*>", "<>ab"},
      {"\\n+$", "\nx"},
      {"(?i)(</?table)", "</tableTABLE", {"<table", "</TaBle", "<tab"}},
      {"(?i)(<tr\\s[^>]*>)", "<tr \t\v>x"},
      {"(?i),\\s+", ", \n\vx"},
      {"(?i) *<[^>]*> *", " <>ab"},
      {"^([^0-9]+)([0-9]+).*$", "ab0123"},
      {"(?m)(a)$", "a\r\n\vb"},
      {"(?m)^(b)", "b\r\n\f"},
      {"(a)|(b)c", "abc"},
      {"x?y", "xyz"},
      {">", "<>\n"},
      {"aa", "ab"},
      {"(?i)x[yz]", "xXyZ"},
      {"(?mi).*<h1>([^<]+)</h1>.*<s>([^<]+)</s>.*<p>#(\\d+)", "<h1>/sp#2a",
       {"<h1>", "</h1>", "<s>", "</S>", "<p>#", "<P>#1"}},
      {".*sh[^=]+=.(h[^\\?\"'<>\\s]+)", "sh=h?\"' x"},
      {".*m:([^\"'<>\\s]+)", "m:\"' x"},
      {"(?i)a.*b.*c", "abcABC"},
      {"(?i)x.*", "xX\n"},
      {"a.*.*b", "ab"},
      {".*$", "a\n"},
      {"[^\\s]\\S", " \va\x80"},
      {"\\w\\W\\d\\D", "a_1 .9"},
      {"^([A-Z]{2}[0-9]{2}-[0-9]{2})([^-%]+%) age.*$", "VM4-05.%9 age",
       {"VM40-44", "JW10", "65.43%", "% age", " age grade"}},
  };
  // A fixed seed repeats the same subjects on each run with the same standard library, so a
  // failure can be reproduced.
  std::mt19937 random(20261214);
  for (const Case& c : cases) {
    RegexEngine native;
    RegexEngine library;
    // Without this check a pattern that Compile refuses would run in the library on both sides,
    // and the comparison would prove nothing.
    ASSERT_NE(BytePattern::Compile(c.pattern), nullptr) << c.pattern;
    ASSERT_TRUE(native.SetPattern(c.pattern)) << c.pattern;
    ASSERT_TRUE(library.SetPattern(ForLibrary(c.pattern))) << ForLibrary(c.pattern);
    std::vector<std::string> tokens = c.pieces;
    for (const char byte : c.alphabet) {
      tokens.emplace_back(1, byte);
    }
    std::uniform_int_distribution<std::size_t> length(0, 24);
    // Both ends of the range are included, hence the - 1; the alphabets are not empty, so it can't
    // wrap around.
    std::uniform_int_distribution<std::size_t> pick(0, tokens.size() - 1);
    for (int round = 0; round < 3000; ++round) {
      std::string subject;
      // From 0 to 24 tokens are joined, so the empty subject is tried too.
      for (std::size_t n = length(random); n > 0; --n) {
        subject += tokens[pick(random)];
      }
      ASSERT_EQ(native.Exec(subject), library.Exec(subject)) << c.pattern << " on " << subject;
      ASSERT_EQ(native.GroupCount(), library.GroupCount()) << c.pattern;
      // The groups are compared after a failed search as well, and before ReplaceAll runs further
      // searches on the same engines.
      for (int g = 1; g <= native.GroupCount(); ++g) {
        ASSERT_EQ(native.Group(g), library.Group(g)) << c.pattern << " group " << g << " on "
                                                     << subject;
      }
      ASSERT_EQ(native.ReplaceAll(subject, "#"), library.ReplaceAll(subject, "#"))
          << c.pattern << " on " << subject;
    }
  }
}

TEST(BytePattern, EndsARunawaySearchAsNoMatch) {
  // Each "<" starts a scan to the end of the text: quadratic without the clock.
  RegexEngine engine;
  ASSERT_TRUE(engine.SetPattern("<[^>]*>"));
  // With 4,194,304 "<" and no ">", the scans would add up to about 8.8 million million steps. No
  // match is also the true answer, so without the time limit this test would hang rather than
  // fail.
  EXPECT_FALSE(engine.Exec(std::string(4 << 20, '<')));
}

}  // namespace
}  // namespace quorvel
