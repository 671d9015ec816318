/*
 * Checks how an old results page is told from the latest one by its address, and the warning given
 * for it. HistoryEventNumber judges a single address. HistoryPageWarning looks for the addresses a
 * page gives for itself, in the saved-from comment and in its canonical or short link, and warns
 * when one of them belongs to the results history. The event number passed in affects the wording,
 * not whether there is a warning.
 */
#include "extract/history_page.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace quorvel {
namespace {

// A run of digits counts when it fills the whole path part after "results/": "1st" does not, but
// the search goes on, so "/results/1st/results/2/" still gives 2. Case makes no difference, and a
// query or fragment may follow the number.
TEST(HistoryEventNumber, NamesThePagesOfTheResultsHistory) {
  const struct {
    const char* address;
    // There are three outcomes: a number, an empty string for the event history page, which has no
    // number, and nullopt for an address outside the history. An empty runSeqNumber gives nullopt,
    // not the empty string, so callers must not treat the two alike.
    std::optional<std::string> number;
  } cases[] = {
      {"https://www.parkrun.org.uk/miltonkeynes/results/1/", "1"},
      {"https://www.parkrun.org.uk/miltonkeynes/results/491", "491"},
      {"https://www.parkrun.org.uk/miltonkeynes/results/12?x=1", "12"},
      {"https://www.parkrun.org.uk/miltonkeynes/results/12#top", "12"},
      {"HTTPS://WWW.PARKRUN.ORG.UK/MILTONKEYNES/RESULTS/7/", "7"},
      {"https://www.parkrun.org.uk/miltonkeynes/results/weeklyresults/?runSeqNumber=33", "33"},
      {"https://www.parkrun.org.uk/miltonkeynes/results/eventhistory/", ""},
      {"https://www.parkrun.org.uk/miltonkeynes/results/latestresults/", std::nullopt},
      {"https://www.parkrun.org.uk/miltonkeynes/results/", std::nullopt},
      {"https://www.parkrun.org.uk/miltonkeynes/results/1st/", std::nullopt},
      {"https://www.parkrun.org.uk/miltonkeynes/results/weeklyresults/?runSeqNumber=",
       std::nullopt},
      {"https://www.parkrun.org.uk/miltonkeynes/?p=93329", std::nullopt},
      {"https://www.parkrun.org.uk/results/1st/results/2/", "2"},
      {"", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(HistoryEventNumber(c.address), c.number) << c.address;
  }
}

// Starts with a space because it follows either "event #1," or the bare words "this page is".
constexpr char kTail[] =
    " not the latest results; its run counts are today's, so milestones and first parkruns may "
    "not be that day's.";

// Just the page's statements about itself count. A stylesheet link, an ordinary <a>, a data-rel
// attribute or a canonical link after <body> may hold a history address without causing a warning.
// A tag cut off before its closing quote is still read, and so is a relative address such as
// "/results/4/".
TEST(HistoryPageWarning, ReadsTheAddressesThePageGivesForItself) {
  const std::string numbered = std::string("Warning: this page is the results of event #");
  const struct {
    const char* name;
    std::string page;
    // The number found on the page itself, which is preferred to the address's: "3" with an
    // address ending in results/2/ warns about event #3, while "" falls back to #2.
    const char* event_number;
    std::string warning;
  } cases[] = {
      {"saved-from comment",
       "<!DOCTYPE html>\n<!-- saved from url=(0051)https://www.parkrun.org.uk/riverside/"
       "results/1/ -->\n<html>",
       "1", numbered + "1," + kTail},
      {"canonical link, href first",
       "<head><link href=\"https://www.parkrun.org.uk/riverside/results/5/\" rel=\"canonical\">",
       "5", numbered + "5," + kTail},
      {"short link",
       "<link rel='shortlink' href='https://www.parkrun.org.uk/riverside/results/9/' />", "9",
       numbered + "9," + kTail},
      {"unquoted, upper case",
       "<LINK REL=CANONICAL HREF=https://www.parkrun.org.uk/riverside/results/9/>", "9",
       numbered + "9," + kTail},
      {"the page's number wins",
       "<link rel=\"canonical\" href=\"https://www.parkrun.org.uk/riverside/results/2/\">", "3",
       numbered + "3," + kTail},
      {"the address's number without the page's",
       "<link rel=\"canonical\" href=\"https://www.parkrun.org.uk/riverside/results/2/\">", "",
       numbered + "2," + kTail},
      {"event history without a number",
       "<link rel=\"canonical\" href=\"https://www.parkrun.org.uk/riverside/results/"
       "eventhistory/\">",
       "", std::string("Warning: this page is") + kTail},
      {"latest results",
       "<!-- saved from url=(0063)https://www.parkrun.org.uk/riverside/results/latestresults/ "
       "-->\n<link rel='shortlink' href='https://www.parkrun.org.uk/riverside/?p=93329' />",
       "491", ""},
      {"another link names a result",
       "<link rel=\"stylesheet\" href=\"https://www.parkrun.org.uk/riverside/results/1/\">\n"
       "<link data-rel=\"canonical\" href=\"https://www.parkrun.org.uk/riverside/results/1/\">",
       "1", ""},
      {"a link in the body text", "<a href=\"https://www.parkrun.org.uk/riverside/results/1/\">",
       "1", ""},
      {"an unfinished tag", "<link rel=\"canonical\" href=\"/results/4/", "4",
       numbered + "4," + kTail},
      {"a canonical link in the body, where no link belongs",
       "<html><head></head><BODY><link rel=\"canonical\" "
       "href=\"https://www.parkrun.org.uk/riverside/results/1/\">",
       "1", ""},
      {"no page", "", "1", ""},
  };
  for (const auto& c : cases) {
    // An empty warning means that no history address was found. The latest results show this with
    // number 491: neither latestresults/ nor ?p=93329 names an event.
    EXPECT_EQ(HistoryPageWarning(c.page, c.event_number), c.warning) << c.name;
  }
}

}  // namespace
}  // namespace quorvel
