#include "extract/page_language.h"

#include <gtest/gtest.h>

#include <string>

#include "extract/regex_engine.h"

namespace quorvel {
namespace {

TEST(DetectPageLanguage, TakesTheLangAttributeElseTheSitesDomain) {
  const struct {
    const char* name;
    std::string page;
    const char* home;
    const char* code;
    const char* table;  // whose words and report
  } cases[] = {
      {"primary subtag, lower case", "<html lang=\"de-DE\">", "", "de", "de"},
      {"capitals, single quotes, other attributes first", "<HTML class=\"no-js\" LANG='FR-fr'>", "",
       "fr", "fr"},
      {"a bare code", "<html lang=\"fi\">", "", "fi", "fi"},
      {"Norwegian macrolanguage", "<html lang=\"no\">", "", "nb", "nb"},
      {"a language without a table is kept, read as English", "<html lang=\"lt-LT\">",
       "https://www.parkrun.lt/x/", "lt", "en"},
      {"the attribute wins over the domain", "<html lang=\"en-GB\"><head>",
       "https://www.parkrun.com.de/kingsmead/", "en", "en"},
      {"German site", "<html><head>", "https://www.parkrun.com.de/kingsmead/", "de", "de"},
      {"Dutch site", "<html><head>", "https://www.parkrun.co.nl/kingsmead/", "nl", "nl"},
      {"Japanese site", "<html><head>", "https://www.parkrun.jp/oldmill/", "ja", "ja"},
      {"Danish site without www", "<html><head>", "http://parkrun.dk/oldmill/", "da", "da"},
      {"host in capitals, with a port", "<html><head>", "https://WWW.PARKRUN.SE:443/x/", "sv",
       "sv"},
      {"English site", "<html><head>", "https://www.parkrun.org.uk/riverside/", "en", "en"},
      {"a site not known", "<html><head>", "https://www.parkrun.lt/x/", "en", "en"},
      {"a host that only ends like a site", "<html><head>", "https://www.notparkrun.dk/x/", "en",
       "en"},
      {"lang of another element", "<html><body><p lang=\"de\">Hallo</p>", "", "en", "en"},
      {"nothing to go by", "<html><body>", "", "en", "en"},
      {"empty page", "", "", "en", "en"},
  };
  for (const auto& c : cases) {
    const PageLanguage language = DetectPageLanguage(c.page, c.home);
    EXPECT_EQ(language.code, c.code) << c.name;
    EXPECT_EQ(language.words.language, c.table) << c.name;
  }
}

// The page's language with its site's country: English pages of every
// country say lang="en-GB" or "en-US", and the site tells.
TEST(LanguageOfCode, TakesTheCountryOfThePagesSite) {
  const struct {
    const char* code;
    const char* home;
    const char* locale;
    bool month_first;
  } cases[] = {
      {"en", "https://www.parkrun.org.uk/riverside/", "en-GB", false},
      {"en", "https://www.parkrun.co.nz/x/", "en-NZ", false},
      {"en", "https://www.parkrun.com.au/x/", "en-AU", false},
      {"en", "https://www.parkrun.us/x/", "en-US", true},
      {"en", "https://www.parkrun.ie/x/", "en-IE", false},
      {"en", "https://www.parkrun.com.de/x/", "en-DE", false},
      {"en", "", "en-GB", false},
      {"en", "https://www.parkrun.lt/x/", "en-GB", false},
      {"lt", "https://www.parkrun.lt/x/", "en-GB", false},
      {"de", "https://www.parkrun.com.de/x/", "de-DE", false},
      {"de", "", "de-DE", false},
      {"ja", "https://www.parkrun.jp/x/", "ja-JP", false},
  };
  for (const auto& c : cases) {
    const PageLanguage language = LanguageOfCode(c.code, c.home);
    EXPECT_EQ(language.locale, c.locale) << c.code << ' ' << c.home;
    EXPECT_EQ(language.month_first, c.month_first) << c.code << ' ' << c.home;
    EXPECT_EQ(language.bare_ordinals, std::string(c.code) == "ja") << c.code;
  }
}

TEST(WordsOfLanguage, HoldsEveryPublishedLanguageAndEnglishForTheRest) {
  const PageWords english = WordsOfLanguage("en");
  EXPECT_EQ(english.language, "en");
  EXPECT_EQ(english.new_pb_note, "New PB");
  EXPECT_EQ(english.first_timer_note, "First Timer");
  EXPECT_EQ(english.age_grade_words, "age grade");
  EXPECT_EQ(english.volunteers_sentence, "volunteers who made this event happen:");

  for (const char* code : {"de", "da", "nb", "sv", "fi", "pl", "nl", "it", "ja", "fr"}) {
    const PageWords words = WordsOfLanguage(code);
    EXPECT_EQ(words.language, code);
    for (const auto* word : {&words.new_pb_note, &words.first_timer_note, &words.age_grade_words,
                             &words.volunteers_sentence}) {
      EXPECT_FALSE(word->empty()) << code;
    }
    EXPECT_NE(words.new_pb_note, english.new_pb_note) << code;
  }

  for (const char* code : {"lt", "", "EN", "xx"}) {
    const PageWords words = WordsOfLanguage(code);
    EXPECT_EQ(words.language, "en") << code;
    EXPECT_EQ(words.volunteers_sentence, english.volunteers_sentence) << code;
  }
}

TEST(LiteralPattern, MatchesExactlyTheText) {
  const struct {
    const char* text;
    const char* near_miss;  // what the text would match as a pattern
  } cases[] = {
      {"Wsp. wieku", "WspX wieku"},
      {"Meilleure perf' !", "Meilleure perf !"},
      {"som gjorde detta event möjligt.", "som gjorde detta event möjligt:"},
      {"Thanks (all) [x]{2}*+?^$|\\ volunteers.", "Thanks all xx volunteers."},
  };
  RegexEngine engine;
  for (const auto& c : cases) {
    ASSERT_TRUE(engine.SetPattern("^" + LiteralPattern(c.text) + "$")) << c.text;
    EXPECT_TRUE(engine.Exec(c.text)) << c.text;
    EXPECT_FALSE(engine.Exec(c.near_miss)) << c.text;
  }
}

}  // namespace
}  // namespace quorvel
