#include "extract/regex_engine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quorvel {
namespace {

using namespace std::string_literals;

TEST(RegexEngine, ExecFollowsTheModes) {
  struct Case {
    const char* name;
    std::string pattern;
    std::string subject;
    bool matches;
    std::string group1;
  } cases[] = {
      {"dot matches LF and CR by default", "a(.+)b", "a\n\rb", true, "\n\r"},
      {"case-sensitive by default", "ABC", "abc", false, ""},
      {"(?i) ignores case", "(?i)a(B)c", "xAbC", true, "b"},
      {"(?s) keeps dot-all", "(?s)a(.)b", "a\nb", true, "\n"},
      {"^ only at the start without m", "^(b)", "a\nb", false, ""},
      {"$ not before a final LF without m", "(a)$", "a\n", false, ""},
      {"$ at the very end", "(a)$", "ba", true, "a"},
      {"(?m) ^ after LF", "(?m)^(b)", "a\nb", true, "b"},
      {"(?m) ^ after CR", "(?m)^(b)", "a\rb", true, "b"},
      {"(?m) ^ after VT", "(?m)^(b)", "a\vb", true, "b"},
      {"(?m) ^ after FF", "(?m)^(b)", "a\fb", true, "b"},
      {"(?m) ^ not after TAB", "(?m)^(b)", "a\tb", false, ""},
      {"(?m) ^ not between CR and LF", "(?m)^(\\n)", "a\r\nb", false, ""},
      {"(?m) ^ after a final LF", "(?m)^()", "a\n", true, ""},
      {"(?m) $ before LF", "(?m)(a)$", "a\nb", true, "a"},
      {"(?m) $ before VT", "(?m)(a)$", "a\vb", true, "a"},
      {"(?m) $ not between CR and LF", "(?m)(\\r)$", "a\r\nb", false, ""},
      {"(?mi) both", "(?mi)^(B)$", "a\nb\nc", true, "b"},
      {"(?im) both", "(?im)^(B)$", "a\nb\nc", true, "b"},
      {"(?m:) scoped to its group", "(?m:^a$)\\n(b)$", "a\nb", true, "b"},
      {"(?m:) ends with its group", "(?m:a$)\\n(b)$", "a\nb\n", false, ""},
      {"escaped ^ is literal in m", "(?m)\\^(x)", "a^x", true, "x"},
      {"^ in a class is negation in m", "(?m)([^a]+)", "aaxa", true, "x"},
      {"\\s takes space TAB LF CR FF", "a(\\s+)b", "a \t\n\r\fb", true, " \t\n\r\f"},
      {"\\s does not take VT", "a\\s+b", "a \vb", false, ""},
      {"\\s in a class does not take VT", "a([\\sx]+)b", "a x\tb", true, " x\t"},
      {"\\s in a class, VT rejected", "a[\\sx]+b", "a\vb", false, ""},
      {"\\S takes VT", "a(\\S)b", "a\vb", true, "\v"},
      {"[^\\s] takes VT", "a([^\\s])b", "a\vb", true, "\v"},
      {"hyphen after \\s in a class is literal", "([\\s-z]+)", "a- b", true, "- "},
      {"\\s inside \\Q..\\E is literal", "(\\Q\\s\\E)", "x\\sy", true, "\\s"},
      {"\\d is ASCII only", "(\\d+)", "\xD9\xA3" "42", true, "42"},
      {"negated class takes line breaks", "<([^<]+)<", "<a\nb<", true, "a\nb"},
      {"greedy .* takes the last marker", ".*<h1>([^<]+)</h1>", "<h1>a</h1><h1>b</h1>", true, "b"},
      {"lazy +? takes the first end", "x(.+?)</p>", "xa</p>b</p>", true, "a"},
      {"lazy +? takes at least one", "x(.+?)</p>", "x</p>b</p>", true, "</p>b"},
      {"{0,2} backs off", "^([0-9]{0,2}):?([0-9]{2}):", "23:45", true, ""},
      {"\\? is a literal question mark", "(a\\?)", "a?", true, "a?"},
      {"literal LF in the pattern", "a\n(b)", "a\nb", true, "b"},
      {"first start position wins", "(a|ab)", "xab", true, "a"},
      {"empty subject never matches", "(x*)", "", false, ""},
      {"NUL bytes are plain bytes", "a(\\x00)b", "za\0b"s, true, "\0"s},
      {"invalid UTF-8 is matched byte by byte", "a(.)b", "a\xFF" "b", true, "\xFF"},
      {"a group that took no part is empty", "(x)?(y)", "y", true, ""},
  };
  RegexEngine engine;
  for (const auto& c : cases) {
    ASSERT_TRUE(engine.SetPattern(c.pattern)) << c.name;
    EXPECT_EQ(engine.Exec(c.subject), c.matches) << c.name;
    EXPECT_EQ(engine.Group(1), c.group1) << c.name;
  }
}

TEST(RegexEngine, GroupCountIsMinusOneAfterAFailedExec) {
  RegexEngine engine;
  EXPECT_EQ(engine.GroupCount(), -1);
  ASSERT_TRUE(engine.SetPattern("(a)(b)?(c)?"));
  ASSERT_TRUE(engine.Exec("xab"));
  EXPECT_EQ(engine.GroupCount(), 3);
  EXPECT_EQ(engine.Group(1), "a");
  EXPECT_EQ(engine.Group(2), "b");
  EXPECT_EQ(engine.Group(3), "");
  EXPECT_EQ(engine.Group(4), "");
  EXPECT_FALSE(engine.Exec("zzz"));
  EXPECT_EQ(engine.GroupCount(), -1);
  EXPECT_EQ(engine.Group(1), "");
}

TEST(RegexEngine, MatchStartTellsWhereTheMatchBegan) {
  struct Case {
    const char* pattern;  // each way of matching: the library's, native, ".*" solved natively
    const char* subject;
    std::size_t start;
  } cases[] = {
      {"(?:b)(c)?", "abc", 1},
      {"(b)(c)", "abcbc", 1},
      {"(?i)(</?table)", "<td></TABLE>", 4},
      {".*(b)", "abab", 0},
      {"x(.+?)y", "axby", 1},
  };
  for (const Case& c : cases) {
    RegexEngine engine;
    ASSERT_TRUE(engine.SetPattern(c.pattern)) << c.pattern;
    ASSERT_TRUE(engine.Exec(c.subject)) << c.pattern;
    EXPECT_EQ(engine.MatchStart(), c.start) << c.pattern;
    EXPECT_FALSE(engine.Exec("zzz"));
    EXPECT_EQ(engine.MatchStart(), std::string_view::npos) << c.pattern;
  }
}

TEST(RegexEngine, NewPatternStartsFromTheDefaultModes) {
  RegexEngine engine;
  ASSERT_TRUE(engine.SetPattern("(?mi)^B"));
  EXPECT_TRUE(engine.Exec("a\nb"));
  ASSERT_TRUE(engine.SetPattern("^B"));
  EXPECT_FALSE(engine.Exec("a\nb"));
  EXPECT_FALSE(engine.Exec("a\nB"));
}

TEST(RegexEngine, InvalidPatternFailsEveryExec) {
  RegexEngine engine;
  ASSERT_TRUE(engine.SetPattern("(a)"));
  EXPECT_FALSE(engine.SetPattern("(a"));
  EXPECT_FALSE(engine.Exec("a"));
  EXPECT_EQ(engine.GroupCount(), -1);
  EXPECT_EQ(engine.ReplaceAll("a", "b"), "a");
  EXPECT_FALSE(engine.SetPattern("(*UTF)a"));
}

TEST(RegexEngine, ReplaceAllIsLiteralAndResumesAfterEachMatch) {
  struct Case {
    const char* name;
    std::string pattern;
    std::string subject;
    std::string replacement;
    std::string result;
  } cases[] = {
      {"every match", ">", "<a><b>", ">\n", "<a>\n<b>\n"},
      {"no match leaves the subject", "z", "abc", "y", "abc"},
      {"replacement taken literally", "(b)", "abc", "$1\\1", "a$1\\1c"},
      {"empty match steps one byte on", "x*", "ab", "-", "-a-b-"},
      {"empty match right after a match", "x*", "axxb", "-", "-a--b-"},
      {"multi-line anchors see the whole subject", "(?m)^\\s*<", "a\n  <b>\n\n <c>", "<",
       "a\n<b>\n<c>"},
      {"a search resumes where the match ended", "aa", "aaa", "b", "ba"},
      {"$ without m only at the very end", "\n+$", "a\n\nb\n\n", "", "a\n\nb"},
      {"lookbehind sees text before the resume point", "(?<=a)b", "abab", "x", "axax"},
      {"row ends become line breaks", "(?i)</tr[^>]*>", "<TR>a</TR ><tr>b</tr>", "\n",
       "<TR>a\n<tr>b\n"},
      {"empty subject", "x*", "", "-", ""},
      {"invalid UTF-8 passes through", "b", "\xFF" "b\xC3", "c", "\xFF" "c\xC3"},
  };
  RegexEngine engine;
  for (const auto& c : cases) {
    ASSERT_TRUE(engine.SetPattern(c.pattern)) << c.name;
    EXPECT_EQ(engine.ReplaceAll(c.subject, c.replacement), c.result) << c.name;
    // Into a string that held something else, longer or shorter.
    for (const std::size_t before : {200, 1}) {
      std::string out(before, '#');
      engine.ReplaceAll(c.subject, c.replacement, out);
      EXPECT_EQ(out, c.result) << c.name << ", into " << before << " bytes";
    }
  }
}

TEST(RegexEngine, RunawayBacktrackingEndsAsAFailedMatch) {
  RegexEngine engine;
  ASSERT_TRUE(engine.SetPattern("(a+)+b"));
  const std::string subject(64, 'a');
  EXPECT_FALSE(engine.Exec(subject));
  EXPECT_EQ(engine.GroupCount(), -1);
  EXPECT_EQ(engine.ReplaceAll(subject, "x"), subject);
}

TEST(RegexEngine, RunawayScanningFromEveryStartEndsAsAFailedMatch) {
  // Each line start scans the whole blank run before it fails: too long a
  // search ends without the match at the last line.
  std::string subject;
  for (int i = 0; i < 5'000'000; ++i) {
    subject += " \n";
  }
  subject += "x\n<";
  RegexEngine engine;
  ASSERT_TRUE(engine.SetPattern("(?m)^\\s*<"));
  EXPECT_FALSE(engine.Exec(subject));
  EXPECT_EQ(engine.ReplaceAll(subject, "<"), subject);
  EXPECT_TRUE(engine.Exec("x\n <"));
}

TEST(RegexEngine, LastMarkerOfALargeSubjectIsFound) {
  std::string page = "<h1>Old parkrun</h1>";
  page += std::string(6'000'000, 'x');
  page += "<h1>Riverside parkrun</h1><span class=\"format-date\">01/02/2025</span>";
  page += std::string(3'000'000, 'y');
  page += "<span>#123</span>";
  RegexEngine engine;
  ASSERT_TRUE(engine.SetPattern(
      "(?mi).*<h1>([^<]+)</h1>.*<span class=\"format-date\">([^<]+)</span>.*<span>#(\\d+)"));
  ASSERT_TRUE(engine.Exec(page));
  EXPECT_EQ(engine.Group(1), "Riverside parkrun");
  EXPECT_EQ(engine.Group(2), "01/02/2025");
  EXPECT_EQ(engine.Group(3), "123");
}

// A pattern that begins with a greedy ".*" is searched from the end of the
// subject for its last match. The same pattern with an empty group in front
// of the ".*" means the same and takes the library's own search: both must
// agree on every subject.
TEST(RegexEngine, LeadingDotStarFindsWhatBacktrackingFinds) {
  const std::string patterns[] = {
      "(?mi).*<h1>([^<]+)</h1>.*<span class=\"format-date\">([^<]+)</span>.*<span>#(\\d+)",
      ".*shortlink[^=]+=.(http[^\\?\"'<>\\s]+)",
      ".*mailto:([^\"'<>\\s]+)",
      "(?i).*volunteers who made this event happen: (.+?)</p>",
      "(?i).*ab?(c+)",
      "(?s).*(?<=x)(y)",
      "(?m).*(x)$",
      ".*(a)(b)?",
  };
  const std::string subjects[] = {
      "",
      "no marker at all",
      "<h1>A parkrun</h1><span class=\"format-date\">1/2</span><span>#12</span>",
      "<H1>One</H1><SPAN CLASS=\"FORMAT-DATE\">d1</SPAN><h1>Two</h1>x<span>#7</span>\n"
      "<h1>Th<b>ree</b></h1><span class=\"format-date\">d2</span>y<SPAN>#8</SPAN><span>#x",
      "<link rel='shortlink' href='https://a.org/x/?p=1'/><link rel='shortlink' href='http://b/'>",
      "shortlink=xhttp",
      "mailto:first@x.com\"mailto:second@y.com?subject=Hi\">mailto:",
      "Volunteers who made this event happen: Ann</p> and VOLUNTEERS WHO MADE THIS EVENT "
      "HAPPEN: Bob,\nCy</p>volunteers who made this event happen: Dee",
      "volunteers who made this event happen: </p>Eve</p>",
      "abcc aCC ABc AC ab",
      "xyxxy yx",
      "x\nax\r\nbx",
      "a",
      "aab",
      "ba",
  };
  RegexEngine fast;
  RegexEngine plain;
  for (const auto& pattern : patterns) {
    const std::size_t dot_star = pattern.find(".*");
    std::string plain_pattern = pattern;
    plain_pattern.insert(dot_star, "(?:)");
    ASSERT_TRUE(fast.SetPattern(pattern)) << pattern;
    ASSERT_TRUE(plain.SetPattern(plain_pattern)) << plain_pattern;
    for (const auto& subject : subjects) {
      const bool matches = plain.Exec(subject);
      EXPECT_EQ(fast.Exec(subject), matches) << pattern << " on " << subject;
      EXPECT_EQ(fast.GroupCount(), plain.GroupCount()) << pattern << " on " << subject;
      for (int n = 1; n <= plain.GroupCount(); ++n) {
        EXPECT_EQ(fast.Group(n), plain.Group(n)) << pattern << " group " << n << " on " << subject;
      }
    }
  }
}

}  // namespace
}  // namespace quorvel
