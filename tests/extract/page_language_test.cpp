#include "extract/page_language.h"

#include <gtest/gtest.h>

#include <string>

#include "extract/regex_engine.h"

namespace quorvel {
namespace {

std::string ShortLink(const std::string& host) {
  return "<link rel='shortlink' href='https://" + host + "/kingsmead/?p=41283' />\n";
}

TEST(DetectPageLanguage, TakesTheLangAttributeElseTheSitesDomain) {
  const struct {
    const char* name;
    std::string page;
    const char* language;
  } cases[] = {
      {"primary subtag, lower case", "<html lang=\"de-DE\">", "de"},
      {"capitals, single quotes, other attributes first",
       "<HTML class=\"no-js\" LANG='FR-fr'>", "fr"},
      {"a bare code", "<html lang=\"fi\">", "fi"},
      {"Norwegian macrolanguage", "<html lang=\"no\">", "nb"},
      {"a language without words of its own is kept", "<html lang=\"lt-LT\">", "lt"},
      {"the attribute wins over the domain",
       "<html lang=\"en-GB\"><head>" + ShortLink("www.parkrun.com.de"), "en"},
      {"German site", "<html><head>" + ShortLink("www.parkrun.com.de"), "de"},
      {"Dutch site", "<html><head>" + ShortLink("www.parkrun.co.nl"), "nl"},
      {"Japanese site", "<html><head>" + ShortLink("www.parkrun.jp"), "ja"},
      {"Danish site without www", "<html><head>" + ShortLink("parkrun.dk"), "da"},
      {"English site", "<html><head>" + ShortLink("www.parkrun.org.uk"), "en"},
      {"a site not known", "<html><head>" + ShortLink("www.parkrun.lt"), "en"},
      {"a host that only ends like a site", "<html><head>" + ShortLink("www.notparkrun.dk"),
       "en"},
      {"lang of another element", "<html><body><p lang=\"de\">Hallo</p>", "en"},
      {"nothing to go by", "<html><body>", "en"},
      {"empty page", "", "en"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DetectPageLanguage(c.page), c.language) << c.name;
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
    for (const auto* word : {&words.new_pb_note, &words.first_timer_note,
                             &words.age_grade_words, &words.volunteers_sentence}) {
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
