/*
 * Runs RegexEngine through its public calls: SetPattern checks and compiles one pattern, Exec or
 * ReplaceAll searches with it, and Group, GroupCount and MatchStart read what the last Exec left
 * behind. The tests fix what the anchors, modes and repeats match, which syntax is refused and in
 * what words, and how replacing works in one go and in pieces. Others fix when a search throws
 * PatternTooComplex instead of running on. Most tests reuse one engine over a table of cases, so
 * they also rely on SetPattern dropping the state of the case before.
 */
#include "extract/regex_engine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quorvel {
namespace {

using namespace std::string_literals;

// Group 1 is compared after failed matches as well, where it has to be empty. The modes come from
// the pattern text alone, since SetPattern takes no flags.
TEST(RegexEngine, ExecFollowsTheModes) {
  struct Case {
    const char* name;
    std::string pattern;
    // Pattern and subject are std::string because some cases hold a NUL byte, at which a C string
    // would end: "za\0b"s is four bytes long.
    std::string subject;
    bool matches;
    // Empty after a failed match, but also when the group matched nothing or took no part, so it
    // is read together with the match flag. For "{0,2} backs off" the group first takes "23", but
    // then no ":" follows "45". It gives back both digits, the next group takes "23", and group 1
    // ends up empty in a match.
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
      {"(?m) ^ not between CR and LF", "(?m)^(\n)", "a\r\nb", false, ""},
      {"(?m) ^ after a final LF", "(?m)^()", "a\n", true, ""},
      {"(?m) $ before LF", "(?m)(a)$", "a\nb", true, "a"},
      {"(?m) $ before VT", "(?m)(a)$", "a\vb", true, "a"},
      {"(?m) $ not between CR and LF", "(?m)(\r)$", "a\r\nb", false, ""},
      {"(?mi) both", "(?mi)^(B)$", "a\nb\nc", true, "b"},
      {"(?im) both", "(?im)^(B)$", "a\nb\nc", true, "b"},
      {"(?m:) scoped to its group", "(?m:^a$)\n(b)$", "a\nb", true, "b"},
      {"(?m:) ends with its group", "(?m:a$)\n(b)$", "a\nb\n", false, ""},
      {"escaped ^ is literal in m", "(?m)\\^(x)", "a^x", true, "x"},
      {"^ in a class is negation in m", "(?m)([^a]+)", "aaxa", true, "x"},
      {"\\s takes space TAB LF CR FF", "a(\\s+)b", "a \t\n\r\fb", true, " \t\n\r\f"},
      {"\\s does not take VT", "a\\s+b", "a \vb", false, ""},
      {"\\s in a class does not take VT", "a([\\sx]+)b", "a x\tb", true, " x\t"},
      {"\\s in a class, VT rejected", "a[\\sx]+b", "a\vb", false, ""},
      {"[^\\s] takes VT", "a([^\\s])b", "a\vb", true, "\v"},
      {"hyphen after \\s at the end of a class is literal", "([\\s-]+)", "a- b", true, "- "},
      {"an escaped backslash is literal", "(\\\\s)", "x\\sy", true, "\\s"},
      {"\\d is ASCII only", "(\\d+)",
       "\xD9\xA3"
       "42",
       true, "42"},
      {"negated class takes line breaks", "<([^<]+)<", "<a\nb<", true, "a\nb"},
      {"greedy .* takes the last marker", ".*<h1>([^<]+)</h1>", "<h1>a</h1><h1>b</h1>", true, "b"},
      {"lazy +? takes the first end", "x(.+?)</p>", "xa</p>b</p>", true, "a"},
      {"lazy +? takes at least one", "x(.+?)</p>", "x</p>b</p>", true, "</p>b"},
      {"{0,2} backs off", "^([0-9]{0,2}):?([0-9]{2}):", "23:45", true, ""},
      {"\\? is a literal question mark", "(a\\?)", "a?", true, "a?"},
      {"literal LF in the pattern", "a\n(b)", "a\nb", true, "b"},
      {"first start position wins", "(a|ab)", "xab", true, "a"},
      {"empty subject never matches", "(x*)", "", false, ""},
      {"NUL bytes are plain bytes", "a(\0)b"s, "za\0b"s, true, "\0"s},
      {"invalid UTF-8 is matched byte by byte", "a(.)b",
       "a\xFF"
       "b",
       true, "\xFF"},
      {"a group that took no part is empty", "(x)?(y)", "y", true, ""},
      {"lazy * takes the fewest", "a(b*?)b", "abbb", true, ""},
      {"{1,3} takes three", "(a{1,3})", "baaaa", true, "aaa"},
      {"lazy {2,3}? takes two", "(a{2,3}?)", "aaaa", true, "aa"},
      {"a repeated group", "((?:ab)+)c", "xababc", true, "abab"},
      {"an escaped star is literal", "(\\*+)", "a**", true, "**"},
      {"(?i:) scoped to its group", "(?i:a)(b)", "AB", false, ""},
      {"a lazy ? takes none", "a(b?\?)", "ab", true, ""},
  };
  // Shared by all the cases, so a "(?m)" or "(?i)" that outlived its pattern would upset the cases
  // after it.
  RegexEngine engine;
  for (const auto& c : cases) {
    std::string message;
    // Stops the test when a pattern is refused. Exec would then return false, and the cases that
    // expect no match would pass for the wrong reason.
    ASSERT_TRUE(engine.SetPattern(c.pattern, message)) << c.name << ": " << message;
    EXPECT_EQ(engine.Exec(c.subject), c.matches) << c.name;
    EXPECT_EQ(engine.Group(1), c.group1) << c.name;
  }
}

// GroupCount gives the groups the pattern has, not those that took part: "(a)(b)?(c)?" on "xab"
// gives 3 although "c" is absent. Without a current match it gives -1, which sets "no match" apart
// from a match of a pattern without groups.
TEST(RegexEngine, GroupCountIsMinusOneAfterAFailedExec) {
  RegexEngine engine;
  // Holds before the first SetPattern too, so a new engine can be asked without a check.
  EXPECT_EQ(engine.GroupCount(), -1);
  ASSERT_TRUE(engine.SetPattern("(a)(b)?(c)?"));
  ASSERT_TRUE(engine.Exec("xab"));
  EXPECT_EQ(engine.GroupCount(), 3);
  EXPECT_EQ(engine.Group(1), "a");
  EXPECT_EQ(engine.Group(2), "b");
  EXPECT_EQ(engine.Group(3), "");
  // Group 4 lies past the last group and reads as empty, just like group 3, which exists but took
  // no part. Group alone cannot tell the two apart.
  EXPECT_EQ(engine.Group(4), "");
  // A failed Exec discards the groups of the match before it, so no caller can read an old "a" as
  // a new result.
  EXPECT_FALSE(engine.Exec("zzz"));
  EXPECT_EQ(engine.GroupCount(), -1);
  EXPECT_EQ(engine.Group(1), "");
}

// The start is that of the whole match, not of group 1. For ".*(b)" on "abab" the greedy ".*"
// begins at byte 0, so the start is 0 while the group itself sits at byte 3.
TEST(RegexEngine, MatchStartTellsWhereTheMatchBegan) {
  struct Case {
    const char* pattern;
    const char* subject;
    std::size_t start;
  } cases[] = {
      {"(?:b)(c)?", "abc", 1}, {"(b)(c)", "abcbc", 1}, {"(?i)(</?table)", "<td></TABLE>", 4},
      {".*(b)", "abab", 0},    {"x(.+?)y", "axby", 1},
  };
  for (const Case& c : cases) {
    RegexEngine engine;
    ASSERT_TRUE(engine.SetPattern(c.pattern)) << c.pattern;
    ASSERT_TRUE(engine.Exec(c.subject)) << c.pattern;
    EXPECT_EQ(engine.MatchStart(), c.start) << c.pattern;
    // None of the patterns can match "zzz", so this clears the start that was just read; npos then
    // stands for no match, as 0 is a valid start.
    EXPECT_FALSE(engine.Exec("zzz"));
    EXPECT_EQ(engine.MatchStart(), std::string_view::npos) << c.pattern;
  }
}

// Modes belong to the pattern that names them and go when the next one is set.
TEST(RegexEngine, NewPatternStartsFromTheDefaultModes) {
  RegexEngine engine;
  ASSERT_TRUE(engine.SetPattern("(?mi)^B"));
  EXPECT_TRUE(engine.Exec("a\nb"));
  ASSERT_TRUE(engine.SetPattern("^B"));
  EXPECT_FALSE(engine.Exec("a\nb"));
  // Here the letter has the right case, so only "^" no longer holding after a line feed can make
  // the match fail.
  EXPECT_FALSE(engine.Exec("a\nB"));
}

// A refused pattern does not leave the earlier one in use. Until a good pattern is set, Exec
// returns false and ReplaceAll hands the subject back unchanged.
TEST(RegexEngine, InvalidPatternFailsEveryExec) {
  RegexEngine engine;
  // Would match the "a" searched for below, so the false result there shows that this pattern is
  // gone.
  ASSERT_TRUE(engine.SetPattern("(a)"));
  EXPECT_FALSE(engine.SetPattern("(a"));
  EXPECT_FALSE(engine.Exec("a"));
  EXPECT_EQ(engine.GroupCount(), -1);
  // With "(a)" still in force this would give "b".
  EXPECT_EQ(engine.ReplaceAll("a", "b"), "a");
  EXPECT_FALSE(engine.SetPattern("(*UTF)a"));
}

// The engine takes what the extraction's patterns use and refuses the rest,
// naming what stands where, so that a pattern cannot quietly step outside
// what the modes above and the step count were made for.
TEST(RegexEngine, TakesOnlyTheSyntaxOfTheExtraction) {
  const std::string taken[] = {
      "(?mi)^<t[dh][^>\"']*(?:(?:\"[^\"]*\"|'[^']*')[^>\"']*)*>|</?t[dh][^>]*>$",
      "\\s(?i:class)\\s*=\\s*(?:\"(?:[^\"]*\\s)?V(?:\\s[^\"]*)?\"|V[\\s>/])",
      "^([0-9]{0,2}):?([0-9]{2}):([0-9]{2})(.*)$",
      "^([A-Z]{2}[0-9]{2}-[0-9]{2})([^-%]+%) age grade.*$",
      "(?i).*volunteers who made this event happen: (.+?)</p>",
      "^.https?://([^/:\\?\"'<>\\s]+)",
      // Every character that a literal text escapes.
      "\\\\\\^\\$\\.\\|\\?\\*\\+\\(\\)\\[\\]\\{\\}",
      "(?s)\n",
      "[\\d.]+ [a\\]-]",
      "h\xC3\xA4n (\\d+)",
  };
  RegexEngine engine;
  for (const std::string& pattern : taken) {
    std::string message;
    EXPECT_TRUE(engine.SetPattern(pattern, message)) << pattern;
    // Success leaves the message empty, so a caller may take any text in it as a refusal.
    EXPECT_EQ(message, "") << pattern;
  }

  const struct {
    std::string pattern;
    // The offset counts bytes from 0 and mostly points at the start of what is refused: in
    // "[\s-z]" the hyphen is byte 3. An unclosed class is reported at its "[", but an unclosed
    // group at the end of the pattern, so "(a" gives offset 2.
    std::string what;
  } refused[] = {
      {"(?<=a)b", "\"(?<\" is no group it takes at offset 0"},
      {"a(?=b)", "\"(?=\" is no group it takes at offset 1"},
      {"(?>a+)b", "\"(?>\" is no group it takes at offset 0"},
      {"(?P<n>a)", "\"(?P\" is no group it takes at offset 0"},
      {"(?#note)a", "\"(?#\" is no group it takes at offset 0"},
      {"(?x)a b", "\"(?x\" is no group it takes at offset 0"},
      {"(?-i)a", "\"(?-\" is no group it takes at offset 0"},
      {"(?C1)a", "\"(?C\" is no group it takes at offset 0"},
      {"(*UTF)a", "\"(*\" is no group it takes at offset 0"},
      {"a(?i)b",
       "modes are set only at the start of the pattern or of a group \"(?i:\" at offset 1"},
      {"(a)\\1", "\"\\1\" is no escape it takes at offset 3"},
      {"\\w+", "\"\\w\" is no escape it takes at offset 0"},
      {"a\\b", "\"\\b\" is no escape it takes at offset 1"},
      {"\\x41", "\"\\x\" is no escape it takes at offset 0"},
      {"\\S", "\"\\S\" is no escape it takes at offset 0"},
      {"\\Qa\\E", "\"\\Q\" is no escape it takes at offset 0"},
      {"a\\", "a \\ ends the pattern at offset 1"},
      {"a++", "\"+\" repeats a repeat at offset 2"},
      {"a*?+", "\"+\" repeats a repeat at offset 3"},
      {"a{2,}", "\"{\" starts no count {n} or {n,m} at offset 1"},
      {"a{,2}", "\"{\" starts no count {n} or {n,m} at offset 1"},
      {"a{x}", "\"{\" starts no count {n} or {n,m} at offset 1"},
      {"*a", "\"*\" repeats nothing at offset 0"},
      {"(?i)+a", "\"+\" repeats nothing at offset 4"},
      {"a|?b", "\"?\" repeats nothing at offset 2"},
      {"^*", "\"*\" repeats nothing at offset 1"},
      {"[[:alpha:]]", "\"[\" inside a class is written with a \\ at offset 1"},
      {"[]a]", "a class is empty at offset 0"},
      {"[^]a]", "a class is empty at offset 0"},
      {"[ab", "a class has no \"]\" at offset 0"},
      {"[\\s-z]", "a range cannot start at \\s or \\d at offset 3"},
      {"a)", "\")\" closes no group at offset 1"},
      {"(a", "a group has no \")\" at offset 2"},
      {"a]", "\"]\" outside a class is written with a \\ at offset 1"},
      {"a}", "\"}\" outside a class is written with a \\ at offset 1"},
  };
  for (const auto& c : refused) {
    std::string message;
    // Sets a pattern that matches "a" before each refusal, so that the failing Exec at the end of
    // the turn proves it was dropped.
    ASSERT_TRUE(engine.SetPattern("(a)"));
    EXPECT_FALSE(engine.SetPattern(c.pattern, message)) << c.pattern;
    // Compares only up to the list of permitted syntax, which is checked in full once after the
    // loop.
    EXPECT_TRUE(message.starts_with("The pattern \"" + c.pattern + "\" cannot be used: " + c.what +
                                    "; a pattern may use "))
        << c.pattern << ": " << message;
    EXPECT_FALSE(engine.Exec("a")) << c.pattern;
  }

  std::string message;
  EXPECT_FALSE(engine.SetPattern("a\\w", message));
  EXPECT_EQ(
      message,
      "The pattern \"a\\w\" cannot be used: \"\\w\" is no escape it takes at offset 1; a "
      "pattern may use literal characters, \\ before punctuation, \\s, \\d, \".\", classes "
      "\"[...]\" and \"[^...]\" with ranges, groups \"(...)\", \"(?:...)\" and \"(?i:...)\", "
      "modes \"(?i)\", \"(?m)\", \"(?s)\" at the start, \"|\", \"^\", \"$\", and *, +, ?, {n}, "
      "{n,m}, each lazy with a \"?\" after it.");
  // What the library itself refuses is named too.
  EXPECT_FALSE(engine.SetPattern("[z-a]", message));
  // "[z-a]" passes the syntax check and fails in the library, so the message has neither an offset
  // nor the list of permitted syntax. It also replaces the text from the call before instead of
  // adding to it.
  EXPECT_EQ(message,
            "The pattern \"[z-a]\" cannot be used: range out of order in character class.");
}

// Each case goes through three forms of the replacement: returned, written into a given string,
// and fed in pieces. All must agree. Matching looks at the original text: for "(?m)^x" on
// "\nxx\nx" the second "x" stays, because an "x" stood before it even though that one is removed.
TEST(RegexEngine, ReplaceAllIsLiteralAndResumesAfterEachMatch) {
  struct Case {
    const char* name;
    std::string pattern;
    std::string subject;
    std::string replacement;
    // For "x*" on "axxb" the steps are an empty match before "a", the match "xx", an empty match
    // before "b" and one at the end, which gives "-a--b-". An empty subject stays empty, even for
    // a pattern that can match nothing.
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
      {"anchors see the text before the resume point", "(?m)^a", "aa\na", "b", "ba\nb"},
      {"anchors see the text as it was, not as replaced", "(?m)^x", "\nxx\nx", "", "\nx\n"},
      {"row ends become line breaks", "(?i)</tr[^>]*>", "<TR>a</TR ><tr>b</tr>", "\n",
       "<TR>a\n<tr>b\n"},
      {"empty subject", "x*", "", "-", ""},
      {"invalid UTF-8 passes through", "b",
       "\xFF"
       "b\xC3",
       "c",
       "\xFF"
       "c\xC3"},
  };
  RegexEngine engine;
  for (const auto& c : cases) {
    ASSERT_TRUE(engine.SetPattern(c.pattern)) << c.name;
    EXPECT_EQ(engine.ReplaceAll(c.subject, c.replacement), c.result) << c.name;
    // Into a string that held something else, longer or shorter.
    for (const std::size_t before : {200, 1}) {
      // The filler "#" occurs in no expected result, so a leftover byte would show.
      std::string out(before, '#');
      engine.ReplaceAll(c.subject, c.replacement, out);
      EXPECT_EQ(out, c.result) << c.name << ", into " << before << " bytes";
    }
    // Over the subject in pieces, to the same result: a match split between
    // two pieces, or one the next piece might change, waits for it.
    for (const std::size_t piece_size : {1, 2, 3}) {
      std::string out;
      // Starts a run with the size of the whole subject and the replacement, before the first
      // piece is written.
      engine.BeginPieces(c.subject.size(), c.replacement);
      for (std::size_t at = 0; at < c.subject.size(); at += piece_size) {
        // Each piece is written into the engine's own buffer first and then announced with
        // AddWrittenPiece. substr shortens the last piece where the size does not divide evenly:
        // "aaa" in twos comes as "aa" and "a".
        engine.PieceRoom().append(std::string_view(c.subject).substr(at, piece_size));
        engine.AddWrittenPiece(out);
      }
      // Only now is the output complete. With "\n+$", line feeds at the end of a piece may or may
      // not end the subject, and that is settled here.
      engine.EndPieces(out);
      EXPECT_EQ(out, c.result) << c.name << ", in pieces of " << piece_size;
    }
  }
}

TEST(RegexEngine, RunawaySearchesThrow) {
  // Each line start scans the whole blank run before it fails: few
  // backtracking steps, but work that grows with the square of the run.
  std::string blank_lines;
  for (int i = 0; i < 1'000'000; ++i) {
    blank_lines += " \n";
  }
  // The "x" stops every blank run short of a "<". The last line would match, so the throw shows a
  // search given up, not one that found nothing.
  blank_lines += "x\n<";
  std::string links;
  for (int i = 0; i < 200'000; ++i) {
    links += "<a>x";
  }
  const struct {
    const char* pattern;
    // In the first case the 64 letters can be split among the repeats of "(a+)+" in 2^63 ways,
    // none of which is followed by "b".
    std::string subject;
  } cases[] = {
      {"(a+)+b", std::string(64, 'a') + "cb"},
      {"(?m)^\\s*<", blank_lines},
      // Each step back of ".*" starts the scan of the spaces again.
      {"^(.*)\\s+parkrun$", "a" + std::string(200'000, ' ') + "xparkrun"},
      // Each start scans on to the end, one character at a time.
      {"(<a>(.*?)</a>)", links},
  };
  RegexEngine engine;
  for (const auto& c : cases) {
    const std::string message = std::string("The page is too complex to read: a search for \"") +
                                c.pattern + "\" went over its limit.";
    ASSERT_TRUE(engine.SetPattern(c.pattern)) << c.pattern;
    // Written out instead of EXPECT_THROW because the text of the error is compared too.
    try {
      engine.Exec(c.subject);
      ADD_FAILURE() << "Exec ended without throwing: " << c.pattern;
    } catch (const PatternTooComplex& error) {
      EXPECT_EQ(error.what(), message);
    }
    // After a throw the engine holds no match, as after a failed Exec.
    EXPECT_EQ(engine.GroupCount(), -1) << c.pattern;
    EXPECT_THROW(engine.ReplaceAll(c.subject, "x"), PatternTooComplex) << c.pattern;
  }
  // Short subjects still match.
  ASSERT_TRUE(engine.SetPattern("(?m)^\\s*<"));
  EXPECT_TRUE(engine.Exec("x\n <"));
}

// Length alone must not raise PatternTooComplex: 4 MiB of "<" without a single ">" has to come
// back as a plain false.
TEST(RegexEngine, LongSearchesWithoutAMatchEndAsAFailedMatch) {
  RegexEngine engine;
  ASSERT_TRUE(engine.SetPattern("<[^>]*>"));
  EXPECT_FALSE(engine.Exec(std::string(4 << 20, '<')));
}

// A greedy ".*" runs to the end and backs off, so the last heading wins over "Old parkrun". The
// millions of filler bytes make sure that backing off over a page of this size stays within the
// search limit.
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

}  // namespace
}  // namespace quorvel
