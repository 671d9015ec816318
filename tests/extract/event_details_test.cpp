/*
 * Checks what ExtractEventDetails reads from small hand-written pages: the heading block with
 * name, date and number, the place name, the short link and the mailto address. Pages go through
 * one helper that normalises line ends before extraction, and several tests build on a shared
 * heading block that is enough for extraction to succeed. Tables of named cases each probe one
 * rule, and a stress test repeats markers many times over. The last two tests call the link
 * helpers directly, to find a short link and to build addresses from a home address.
 */
#include "extract/event_details.h"

#include <gtest/gtest.h>

#include <string>

namespace quorvel {
namespace {

// Enough on its own for extraction to succeed: an h1 start tag without attributes, a format-date
// span, and a later span whose text starts with "#". The "|" span between date and number must be
// passed over. Tests add their own markup before or after it, so that one detail varies at a time.
constexpr char kHeading[] =
    "<h1>Lake Riverside parkrun</h1>\n"
    "<h3><span class=\"format-date\">16/08/2025</span><span>|</span><span>#123</span></h3>\n";

// Passes on the extractor's result and leaves details and message as it set them. Callers hand in
// a fresh EventDetails for each page, so a field left from an earlier page can't make a check
// pass.
bool Extract(const std::string& page, EventDetails& details, std::string& message) {
  return ExtractEventDetails(NormaliseLineEnds(page), details, message);
}

TEST(ExtractEventDetails, FindsEveryDetail) {
  const std::string page =
      "<meta name=\"geo.placename\" content=\"Lake Park, Riverside\">\n"
      "<link rel='shortlink' href='https://www.parkrun.org.uk/lakeriverside/?p=1' />\n" +
      std::string(kHeading) + "<a href=\"mailto:lakeriverside@parkrun.com?subject=Hi\">mail</a>\n";
  EventDetails details;
  // A preset text proves that success leaves message alone; with an empty start, a message that
  // was cleared would look the same.
  std::string message = "untouched";
  ASSERT_TRUE(Extract(page, details, message));
  EXPECT_EQ(message, "untouched");
  EXPECT_TRUE(details.found);
  EXPECT_EQ(details.event_name, "Lake Riverside parkrun");
  EXPECT_EQ(details.date, "16/08/2025");
  EXPECT_EQ(details.event_number, "123");
  // The short name is the heading without " parkrun".
  EXPECT_EQ(details.event_short_name, "Lake Riverside");
  // The content is "Lake Park, Riverside"; the place name ends at the comma.
  EXPECT_EQ(details.place_name, "Lake Park");
  // The short link's "?p=1" is cut off, which leaves an address ending in "/". The results address
  // is that plus "results/", the number without its "#", and "/".
  EXPECT_EQ(details.link.home, "https://www.parkrun.org.uk/lakeriverside/");
  EXPECT_EQ(details.link.results, "https://www.parkrun.org.uk/lakeriverside/results/123/");
  // Unlike the short link, the mailto address keeps its query.
  EXPECT_EQ(details.email, "lakeriverside@parkrun.com?subject=Hi");
}

// Tag and attribute names match in any case, but the markup must otherwise have the expected
// shape. The last heading that is followed by a date and then a number wins: in the sponsors case
// the final h1 has neither, so the search falls back to the heading before it. A "#" counts only
// right after the span's start tag, so a span holding ">#" is skipped and "#1" in the next one is
// taken.
TEST(ExtractEventDetails, FindsTheMarkersAsTheyStand) {
  struct Case {
    const char* name;
    std::string page;
    // When false, the three texts below are expected to be empty: a page with a name and date but
    // no number yields neither of them.
    bool found;
    std::string event_name, date, number;
  } cases[] = {
      {"markers in capitals",
       "<H1>Riverside parkrun</H1><SPAN CLASS=\"format-date\">1/2/25</SPAN><SPAN>#7</SPAN>", true,
       "Riverside parkrun", "1/2/25", "7"},
      {"the later of two headings",
       "<h1>Old parkrun</h1><span class=\"format-date\">a</span><span>#1</span>"
       "<h1>New parkrun</h1><span class=\"format-date\">b</span><span>#2</span>",
       true, "New parkrun", "b", "2"},
      {"a later heading without date and number is passed over",
       std::string(kHeading) + "<aside><h1>Our sponsors</h1></aside>", true,
       "Lake Riverside parkrun", "16/08/2025", "123"},
      {"a heading with a tag inside does not count",
       "<h1><a href=\"/\">parkrun</a></h1><span class=\"format-date\">a</span><span>#1</span>",
       false, "", "", ""},
      {"a heading start tag with attributes does not count",
       "<h1 class=\"x\">Riverside parkrun</h1><span class=\"format-date\">a</span>"
       "<span>#1</span>",
       false, "", "", ""},
      {"spaces around the name stay",
       "<h1>\n  Riverside parkrun\n</h1><span class=\"format-date\">a</span><span>#1</span>", true,
       "\n  Riverside parkrun\n", "a", "1"},
      {"character references stay",
       "<h1>St Anne&#039;s parkrun</h1><span class=\"format-date\">a</span><span>#1</span>", true,
       "St Anne&#039;s parkrun", "a", "1"},
      {"among other spans and headings, a number before the date is passed over",
       "<span>#9</span><h2>x</h2><h1>Riverside parkrun</h1><span class=\"format\">-</span>"
       "<span class=\"format-date\">a</span><span>>#</span><span>#1</span>",
       true, "Riverside parkrun", "a", "1"},
      {"no number", "<h1>Riverside parkrun</h1><span class=\"format-date\">a</span>", false, "", "",
       ""},
      {"empty page", "", false, "", "", ""},
  };
  for (const auto& c : cases) {
    EventDetails details;
    std::string message;
    EXPECT_EQ(Extract(c.page, details, message), c.found) << c.name;
    EXPECT_EQ(details.found, c.found) << c.name;
    EXPECT_EQ(details.event_name, c.event_name) << c.name;
    EXPECT_EQ(details.date, c.date) << c.name;
    EXPECT_EQ(details.event_number, c.number) << c.name;
    // The error text appears only on failure; on success message keeps the empty value it started
    // with.
    EXPECT_EQ(message, c.found ? "" : "Failed to extract event details from file.") << c.name;
  }
}

// Place name and email don't depend on the heading, so a failed extraction still fills them, the
// place name with its fallback "parkrun".
TEST(ExtractEventDetails, WithoutHeadingFindsPlaceNameAndEmailOnly) {
  EventDetails details;
  std::string message;
  EXPECT_FALSE(
      Extract("<link rel='shortlink' href='https://a.org/x/' /><p>x</p>"
              "<a href=\"mailto:a@b.c\">",
              details, message));
  EXPECT_EQ(message, "Failed to extract event details from file.");
  EXPECT_FALSE(details.found);
  EXPECT_EQ(details.place_name, "parkrun");
  EXPECT_EQ(details.email, "a@b.c");
  // The page does hold a short link, yet home stays empty: the addresses are left unset when no
  // event is found.
  EXPECT_EQ(details.link.home, "");
  EXPECT_EQ(details.event_short_name, "");
}

// Only a lower-case "parkrun" with a space before it is dropped, together with a comma right after
// it: "Riverside parkrun, Eastwick" becomes "Riverside Eastwick". A bare "parkrun" has no space
// before it and stays whole, and a name that ends in a space after "parkrun" stays unchanged too.
TEST(ExtractEventDetails, ShortNames) {
  struct Case {
    std::string event_name, short_name;
  } cases[] = {
      {"Riverside parkrun", "Riverside"},
      {"Riverside parkrun, Eastwick", "Riverside Eastwick"},
      {"Riverside parkrun Eastwick", "Riverside Eastwick"},
      {"Riverside junior parkrun", "Riverside junior"},
      {"Riverside Parkrun", "Riverside Parkrun"},
      {"parkrun", "parkrun"},
      {"Riverside parkrun ", "Riverside parkrun "},
  };
  for (const auto& c : cases) {
    EventDetails details;
    std::string message;
    ASSERT_TRUE(
        Extract("<h1>" + c.event_name + "</h1><span class=\"format-date\">a</span><span>#1</span>",
                details, message))
        << c.event_name;
    EXPECT_EQ(details.event_short_name, c.short_name) << c.event_name;
  }
}

// The order rules differ by detail: the first place-name element wins, but the last short link and
// the last mailto address do. The place-name element is matched in lower case only, unlike the
// heading's tags.
TEST(ExtractEventDetails, PlaceNameLinksAndEmail) {
  struct Case {
    const char* name;
    std::string extra;
    std::string place_name;
    const char* home;   // "": no home address
    const char* email;  // nullptr: none
  } cases[] = {
      {"nothing", "", "parkrun", "", nullptr},
      {"place name up to a comma; the first element wins",
       "<meta name=\"geo.placename\" content=\"Lake Park, Town\">"
       "<meta name=\"geo.placename\" content=\"Other\">",
       "Lake Park", "", nullptr},
      {"place name up to a double quote", "<meta name=\"geo.placename\" content=\"Lake\">", "Lake",
       "", nullptr},
      {"place-name element in capitals does not count",
       "<META NAME=\"geo.placename\" content=\"Lake\">", "parkrun", "", nullptr},
      {"the last short link; no query",
       "<link rel='shortlink' href='http://a.org/old/?p=1' />"
       "<link rel='shortlink' href='https://b.org/new/' />",
       "parkrun", "https://b.org/new/", nullptr},
      {"a short link with a query, double quotes",
       "<link rel=\"shortlink\" href=\"https://b.org/new/?p=1\">", "parkrun", "https://b.org/new/",
       nullptr},
      {"the last mailto address with its query",
       "<a href=\"mailto:one@x.org\"></a><a href=\"mailto:two@x.org?subject=A%20B\"></a>",
       "parkrun", "", "two@x.org?subject=A%20B"},
      {"a mailto address in single quotes", "<a href='mailto:one@x.org'>one@x.org</a>", "parkrun",
       "", "one@x.org"},
  };
  for (const auto& c : cases) {
    EventDetails details;
    std::string message;
    // The heading block follows the extra markup, so extraction succeeds in each case and these
    // details are found ahead of the heading.
    ASSERT_TRUE(Extract(c.extra + kHeading, details, message)) << c.name;
    EXPECT_EQ(details.place_name, c.place_name) << c.name;
    EXPECT_EQ(details.link.home, c.home) << c.name;
    // Comparing a std::string with a null pointer is undefined, so nullptr is turned into the
    // empty text first.
    EXPECT_EQ(details.email, c.email == nullptr ? "" : c.email) << c.name;
  }
}

// Texts taken from the page are safe HTML text: no raw "<" or ">", and the
// references as written.
TEST(ExtractEventDetails, StoresPageTextsAsSafeHtml) {
  // Each text holds a raw angle bracket. The name also has "&amp;", which must not become
  // "&amp;amp;", and the place name has a whole tag before the comma that ends it.
  const std::string page =
      "<meta name=\"geo.placename\" content=\"Park <img src=x onerror=alert(1)>, Town\">\n"
      "<link rel='shortlink' href='https://www.parkrun.org.uk/x/?p=1' />\n"
      "<h1>A > B &amp; C parkrun</h1>\n"
      "<span class=\"format-date\">16/08 > 2025</span><span>#12</span>\n"
      "<a href=\"mailto:x@parkrun.com\">";
  EventDetails details;
  std::string message;
  ASSERT_TRUE(Extract(page, details, message));
  EXPECT_EQ(details.event_name, "A &gt; B &amp; C parkrun");
  EXPECT_EQ(details.event_short_name, "A &gt; B &amp; C");
  EXPECT_EQ(details.date, "16/08 &gt; 2025");
  EXPECT_EQ(details.place_name, "Park &lt;img src=x onerror=alert(1)&gt;");
  // The wiki address is built from the name with its references in place, with spaces turned into
  // underscores.
  EXPECT_EQ(details.link.wiki, std::string(kWikiBaseUrl) + "/index.php/A_&gt;_B_&amp;_C_parkrun");
  EXPECT_EQ(details.email, "x@parkrun.com");
}

// Pages made to send a search back and forth over them end in time that
// grows with their size, with the details of the event.
TEST(ExtractEventDetails, RepeatedMarkersAfterTheEventsHeading) {
  // Large enough to expose a search that rescans the rest of the page from each marker: that would
  // make about 12.8 billion marker visits (160,000 squared, halved). No clock is checked, so such
  // a search shows up as a test that hardly ends.
  constexpr int kTimes = 160'000;
  // The real details come first because later markers take precedence: each repeated one in the
  // tail has to be tried and rejected before these are accepted.
  const std::string head =
      "<link rel='shortlink' href='https://www.parkrun.org.uk/lake/?p=1' />\n" +
      std::string(kHeading) + "<a href=\"mailto:lake@parkrun.com\">\n";
  // kTimes needs no capture, as it is a constant expression and only its value is read.
  const auto repeated = [](std::string_view unit) {
    std::string text;
    for (int i = 0; i < kTimes; ++i) {
      text += unit;
    }
    return text;
  };
  const struct {
    const char* name;
    std::string tail;
  } cases[] = {
      {"words \"shortlink\"", repeated("shortlink ")},
      {"short links without a link", repeated("shortlink a='x' ")},
      {"headings", repeated("<h1>a</h1>")},
      {"headings with dates", repeated("<h1>a</h1><span class=\"format-date\">b</span>")},
      {"numbers", repeated("<span>#")},
      {"mailto words", repeated("mailto:\" ")},
  };
  for (const auto& c : cases) {
    EventDetails details;
    std::string message;
    // None of the tails completes a marker: the headings lack a number, the short links lead to no
    // http address, and a quote directly after "mailto:" leaves an empty address. The values from
    // the head must therefore survive.
    ASSERT_TRUE(Extract(head + c.tail, details, message)) << c.name;
    EXPECT_EQ(details.event_name, "Lake Riverside parkrun") << c.name;
    EXPECT_EQ(details.date, "16/08/2025") << c.name;
    EXPECT_EQ(details.event_number, "123") << c.name;
    EXPECT_EQ(details.link.home, "https://www.parkrun.org.uk/lake/") << c.name;
    EXPECT_EQ(details.email, "lake@parkrun.com") << c.name;
  }
}

TEST(FindShortLink, TakesTheLastWordWhoseEqualsSignLeadsToALink) {
  const struct {
    const char* name;
    std::string page;
    std::string link;
  } cases[] = {
      {"none", "<link rel='stylesheet' href='https://a.org/'>", ""},
      {"the last of two", "shortlink a='http://a.org/?p=1' shortlink b=\"https://b.org/\"",
       "https://b.org/"},
      {"a later word right before its \"=\" is passed over",
       "shortlink x='http://a.org/' shortlink='http://b.org/'", "http://a.org/"},
      {"a later word whose \"=\" leads to no link is passed over",
       "<link rel='shortlink' href='http://a.org/'> shortlink x='ftp://b.org/'", "http://a.org/"},
      {"words before one \"=\" share it", "shortlink shortlink x='http://a.org/'", "http://a.org/"},
      {"the first \"=\" after the word counts", "shortlink a=1 b='http://a.org/'", ""},
      {"no \"=\" after the last word", "shortlink x='http://a.org/' shortlink", "http://a.org/"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FindShortLink(c.page, "(http[^\\?\"'<>\\s]+)"), c.link) << c.name;
  }
  // With the group moved behind "://", the same search returns just the host, up to the first "/".
  EXPECT_EQ(FindShortLink("shortlink x='https://www.parkrun.com.de/x/?p=1'",
                          "https?://([^/:\\?\"'<>\\s]+)"),
            "www.parkrun.com.de");
}

// An empty home address is refused and link stays empty. Otherwise home is used as it stands, so
// it must bring its own final "/": "H/" gives "H/results/123/".
TEST(BuildEventLinks, NeedsAHomeAddress) {
  EventLinks link;
  EXPECT_FALSE(BuildEventLinks("", "Riverside parkrun", "1", link));
  EXPECT_EQ(link.home, "");
  EXPECT_EQ(link.results, "");
  ASSERT_TRUE(BuildEventLinks("H/", "Lake Riverside parkrun", "123", link));
  EXPECT_EQ(link.home, "H/");
  EXPECT_EQ(link.results, "H/results/123/");
  EXPECT_EQ(link.course, "H/course/");
  EXPECT_EQ(link.wiki, std::string(kWikiBaseUrl) + "/index.php/Lake_Riverside_parkrun");
}

}  // namespace
}  // namespace quorvel
