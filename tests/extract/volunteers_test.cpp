/*
 * Checks how volunteers' names are read from an event page: from the rows of a volunteers table,
 * from the text after a thank-you sentence, or from links under a heading. Most tests walk a table
 * of small pages, pass each through NormaliseLineEnds and compare the names, in order, with an
 * expected list. One test instead builds random pages and compares the result with a second
 * reading done by regular expressions. The last test holds pages that must yield failure.
 */
#include "extract/volunteers.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "extract/page_text.h"
#include "extract/regex_engine.h"

namespace quorvel {
namespace {

// The words of an English page.
PageWords English() { return LanguageOfCode("en").words; }

// Leaves its paragraph open and ends in a space, so a case appends the names and the closing tag
// itself. Without that closing tag the extraction must fail, which the last test relies on.
constexpr char kSentence[] =
    "<p>We are very grateful to the volunteers who made this event happen: ";

// Names are split at a comma followed by white space, not at a bare comma: "Smith,Ann , Bob" gives
// "Smith,Ann " and "Bob". A tag goes together with the space beside it, so "Ann <b>SMITH</b>"
// becomes "AnnSMITH". Where the sentence occurs twice, the names after the later one are the
// result and the earlier ones are dropped.
TEST(ExtractVolunteers, NamesAfterTheThankYouSentence) {
  struct Case {
    const char* name;
    std::string page;
    TextLines names;
  } cases[] = {
      {"links separated by comma and space",
       std::string(kSentence) +
           "<a href=\"/p/1\">Ann SMITH</a>, <a href=\"/p/2\">Bob O'BRIEN</a></p>\n",
       {"Ann SMITH", "Bob O'BRIEN"}},
      {"capital V and capitals throughout",
       "<p>Thanks to the Volunteers Who Made This Event Happen: Ann</p>"
       "<p>THE VOLUNTEERS WHO MADE THIS EVENT HAPPEN: Bob</p>",
       {"Bob"}},
      {"the later of two sentences",
       std::string(kSentence) + "Ann</p>" + kSentence + "Bob, Cy</p>",
       {"Bob", "Cy"}},
      {"a comma before a letter does not split; a space before a comma stays",
       std::string(kSentence) + "Smith,Ann , Bob</p>",
       {"Smith,Ann ", "Bob"}},
      {"names over several lines, each ending with a comma",
       std::string(kSentence) + "<a>Ann</a>,\n<a>Bob</a>,\n<a>Cy</a></p>",
       {"Ann", "Bob", "Cy"}},
      {"a tag between two words joins them",
       std::string(kSentence) + "Ann <b>SMITH</b></p>",
       {"AnnSMITH"}},
      {"character references stay",
       std::string(kSentence) + "<a>Sean O&#39;BRIEN</a>, <a>Zo&euml;</a></p>",
       {"Sean O&#39;BRIEN", "Zo&euml;"}},
      {"a closing paragraph right after the colon runs on to the next one",
       std::string(kSentence) + "</p><p>Ann</p>",
       {"Ann"}},
  };
  // Each case gets a fresh list, so names of one page can't show up in the next. A failed
  // extraction ends the whole test, while a wrong list is reported and the remaining cases still
  // run.
  for (const auto& c : cases) {
    TextLines lines;
    ASSERT_TRUE(ExtractVolunteers(NormaliseLineEnds(c.page), English(), lines)) << c.name;
    EXPECT_EQ(lines, c.names) << c.name;
  }
}

// A row counts when its class list holds the exact word, so "Volunteers-table-rows" is passed
// over. A missing data-name skips the row, but an empty one is kept as an empty name.
TEST(ExtractVolunteers, RowsOfTheVolunteersTable) {
  struct Case {
    const char* name;
    std::string page;
    TextLines names;
  } cases[] = {
      {"data-name of each row in page order, stored as found",
       "<p>We are very grateful to the volunteers who made this event happen:</p>\n"
       "<table><tr class=\"Volunteers-table-row\" data-name=\"Ann SMITH\" data-club=\"\">"
       "<td>Ann SMITH</td></tr>\n"
       "<TR CLASS=\"Volunteers-table-row\"\n    DATA-NAME=\"Sean O&#39;BRIEN\"\n"
       "    data-role=\"Timekeeper\"><td>x</td></tr></table>\n",
       {"Ann SMITH", "Sean O&#39;BRIEN"}},
      {"the rows win over the sentence",
       std::string(kSentence) + "Bob</p>" + "<tr class='Volunteers-table-row' data-name='Ann'>",
       {"Ann"}},
      {"the class among other classes, attributes in any order",
       "<tr data-name=\"Ann\" class=\"odd Volunteers-table-row js-Row\">"
       "<tr data-name=\"Bob\" class=\"Volunteers-table-row\">",
       {"Ann", "Bob"}},
      {"results rows and rows without data-name are passed over",
       "<tr class=\"Results-table-row\" data-name=\"Runner\">"
       "<tr class=\"Volunteers-table-row\">"
       "<tr class=\"Volunteers-table-rows\" data-name=\"Other\">"
       "<tr class=\"Volunteers-table-row\" data-name=\"\">"
       "<tr class=\"Volunteers-table-row\" data-name=\"Ann\">",
       {"", "Ann"}},
  };
  for (const auto& c : cases) {
    TextLines lines;
    ASSERT_TRUE(ExtractVolunteers(NormaliseLineEnds(c.page), English(), lines)) << c.name;
    EXPECT_EQ(lines, c.names) << c.name;
  }
}

// The row tags are what the engine's search for them finds, tag after tag,
// in texts of row tags, quotes and ">" at random.
TEST(ExtractVolunteers, RowTagsAreThoseOfTheRowPattern) {
  RegexEngine row, volunteer_class, data_name;
  ASSERT_TRUE(row.SetPattern("(?i)(<tr\\s" + std::string(kTagInsidePattern) + ">)"));
  // Three alternatives cover a double-quoted, a single-quoted and an unquoted value. Within quotes
  // the class must be bounded by white space or the quote itself, so a longer class name doesn't
  // match. Case is ignored for the attribute name only; the class must match exactly.
  ASSERT_TRUE(volunteer_class.SetPattern(
      "\\s(?i:class)\\s*=\\s*(?:\"(?:[^\"]*\\s)?Volunteers-table-row(?:\\s[^\"]*)?\""
      "|'(?:[^']*\\s)?Volunteers-table-row(?:\\s[^']*)?'|Volunteers-table-row[\\s>/])"));
  // Each kind of quote has its own group, because a value may contain the other kind. At most one
  // group holds text, so joining both gives the value either way.
  ASSERT_TRUE(data_name.SetPattern("\\s(?i:data-name)\\s*=\\s*(?:\"([^\"]*)\"|'([^']*)')"));
  const auto by_pattern = [&](std::string_view page) {
    TextLines names;
    std::string_view rest = page;
    while (row.Exec(rest)) {
      const std::string tag = row.Group(1);
      // The match end counts from the start of `rest`, not of the page, so cutting that much off
      // resumes the search right behind this tag.
      rest.remove_prefix(row.MatchEnd());
      if (volunteer_class.Exec(tag) && data_name.Exec(tag)) {
        names.push_back(SafeHtmlText(data_name.Group(1) + data_name.Group(2)));
      }
    }
    return names;
  };
  // Lone quotes, unclosed tags and a ">" inside a quoted value are there to make the end of a tag
  // hard to find. For " data-name='B>b'", stopping at the first ">" would cut the name off.
  const std::string_view tokens[] = {
      "<tr",
      "<TR",
      " ",
      "\t",
      "\n",
      "\v",
      "\"",
      "'",
      ">",
      "<",
      "a",
      "</tr>",
      "<td>",
      " class=\"Volunteers-table-row\"",
      " class='x Volunteers-table-row'",
      " data-name=\"Ann\"",
      " data-name='B>b'",
  };
  // The fixed seed gives the same pages on each run, so a failure can be repeated. The remainder
  // is used because the standard fixes this engine's numbers but not those of its distributions.
  std::mt19937 random(26);
  for (int i = 0; i < 3000; ++i) {
    std::string page;
    const std::size_t count = random() % 30;
    for (std::size_t j = 0; j < count; ++j) {
      page += tokens[random() % std::size(tokens)];
    }
    TextLines names;
    // The result is not checked, since many random pages have no usable row. No token holds the
    // sentence or the heading, so names can come from rows alone, and a page without them must
    // leave the list empty, as the pattern does.
    ExtractVolunteers(page, English(), names);
    EXPECT_EQ(names, by_pattern(page)) << page;
  }
}

TEST(ExtractVolunteers, SentenceInThePageLanguage) {
  PageWords swedish = LanguageOfCode("sv").words;
  PageWords parenthesised = LanguageOfCode("en").words;
  // Read as a pattern, the parentheses would be a group and match "Thanks all volunteers:"
  // instead. The second paragraph of that case would then give "Cy" rather than "Ann" and "Bob".
  parenthesised.volunteers_sentence = "Thanks (all) volunteers:";
  const struct {
    const char* name;
    const PageWords& words;
    std::string page;
    TextLines names;
  } cases[] = {
      {"a sentence that ends with a full stop",
       swedish,
       "<p class=\"paddedb\">Vi \xC3\xA4r mycket tacksamma f\xC3\xB6r alla volont\xC3\xA4rer som "
       "gjorde detta event m\xC3\xB6jligt. <a href=\"/p/1\">Ann SMITH</a>, "
       "<a href=\"/p/2\">Bob JONES</a></p>",
       {"Ann SMITH", "Bob JONES"}},
      {"pattern characters in the sentence stand for themselves",
       parenthesised,
       "<p>Thanks (all) volunteers: Ann, Bob</p><p>Thanks all volunteers: Cy</p>",
       {"Ann", "Bob"}},
  };
  for (const auto& c : cases) {
    TextLines lines;
    ASSERT_TRUE(ExtractVolunteers(NormaliseLineEnds(c.page), c.words, lines)) << c.name;
    EXPECT_EQ(lines, c.names) << c.name;
  }
}

// A sentence in words not known: the links of the paragraph under the
// older layout's volunteers heading.
TEST(ExtractVolunteers, LinksUnderTheHeadingWhenTheSentenceIsNotKnown) {
  // The paragraph is left open for each case to fill. An empty link adds no name, and links in a
  // following paragraph are not read. The English case has no links at all, so its names can come
  // only from the sentence, although Lithuanian words are passed.
  const std::string heading =
      "<div class=\"Results-volunteers\">\n<h3 class=\"paddedtandb\">A\xC4\x8Di\xC5\xAB "
      "savanoriams</h3><p class=\"paddedb\">Esame labai d\xC4\x97kingi savanoriams: ";
  const struct {
    const char* name;
    std::string page;
    TextLines names;
  } cases[] = {
      {"link texts in page order, tags inside them removed",
       heading + "<a href=\"/p/1\">Ann SMITH</a>,\n<A HREF=\"/p/2\"><b>Sean</b> O&#39;BRIEN</A>, "
                 "<a href=\"/p/3\"></a><a>Cy</a></p>\n<p>More: <a>Not one</a></p></div>",
       {"Ann SMITH", "SeanO&#39;BRIEN", "Cy"}},
      {"the English sentence under the heading still reads as before",
       "<h3 class=\"paddedtandb\">Thanks</h3><p class=\"paddedb\">We are very grateful to the "
       "volunteers who made this event happen: Ann, Bob JONES</p>",
       {"Ann", "Bob JONES"}},
  };
  for (const auto& c : cases) {
    TextLines lines;
    ASSERT_TRUE(ExtractVolunteers(NormaliseLineEnds(c.page), LanguageOfCode("lt").words, lines))
        << c.name;
    EXPECT_EQ(lines, c.names) << c.name;
  }
}

// Every name is safe HTML text, and markup in an attribute costs no name.
TEST(ExtractVolunteers, NamesAreSafeHtmlText) {
  // A bare "<" or ">" in a name is escaped, while a reference already there, such as "&amp;", is
  // not escaped again. The ">" inside a title attribute must not end the tag, or part of the
  // attribute would land in the name.
  const struct {
    const char* name;
    std::string page;
    TextLines names;
  } cases[] = {
      {"rows of the volunteers table",
       "<tr class=\"Volunteers-table-row\" data-name=\"Mark <img src=x onerror=alert(1)>\">"
       "<td>x</td></tr>\n"
       "<tr class=\"Volunteers-table-row\" data-club=\"A > B\" data-name=\"Ann > Bob\">\n"
       "<tr data-name='Cy &amp; Di' class='Volunteers-table-row'>",
       {"Mark &lt;img src=x onerror=alert(1)&gt;", "Ann &gt; Bob", "Cy &amp; Di"}},
      {"names after the sentence",
       std::string(kSentence) + "<a title=\"x > y\">Ann > Bob</a>, Cy &amp; Di, E <</p>",
       {"Ann &gt; Bob", "Cy &amp; Di", "E &lt;"}},
      {"links under the heading",
       "<h3 class=\"paddedtandb\">Thanks</h3><p class=\"paddedb\">Thanks: "
       "<a title=\"x > y\">Ann > Bob</a>, <a href='/p'>Cy &amp; Di</a></p>",
       {"Ann &gt; Bob", "Cy &amp; Di"}},
  };
  for (const auto& c : cases) {
    TextLines lines;
    ASSERT_TRUE(ExtractVolunteers(NormaliseLineEnds(c.page), LanguageOfCode("lt").words, lines))
        << c.name;
    EXPECT_EQ(lines, c.names) << c.name;
  }
}

// Each page misses one thing that a way of reading needs: text after the colon, the closing
// paragraph tag, the row class, data-name, the class of the paragraph under the heading, or a link
// in that paragraph.
TEST(ExtractVolunteers, FailsWithoutSentenceOrRows) {
  const std::string pages[] = {
      "",
      "<p>Thanks to our volunteers: Ann</p>",
      "<p>We are very grateful to the volunteers who made this event happen:</p>",
      std::string(kSentence) + "Ann, Bob",
      "<tr class=\"Results-table-row\" data-name=\"Ann\">",
      "<tr class=\"Volunteers-table-row\"><td>Ann</td></tr>",
      "<h3 class=\"paddedtandb\">Thanks</h3><p>Ann, <a>Bob</a></p>",
      "<h3 class=\"paddedtandb\">Thanks</h3><p class=\"paddedb\">Ann, Bob</p>",
  };
  for (const auto& page : pages) {
    TextLines lines;
    EXPECT_FALSE(ExtractVolunteers(NormaliseLineEnds(page), English(), lines)) << page;
  }
}

}  // namespace
}  // namespace quorvel
