/*
 * Checks how a page's language is chosen and what the language tables hold. DetectPageLanguage
 * starts from what the page claims, by its lang attribute or else its site, and lets the words on
 * the page overrule that, with a warning where the claim was wrong. LanguageOfCode then stands for
 * the lookup by code: it gives the table, its words and a locale with the site's country, falling
 * back to English. The tables are also checked as a set, for unique codes and filled reports, and
 * LiteralPattern for turning their texts into patterns.
 */
#include "extract/page_language.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <set>
#include <string>
#include <string_view>

#include "extract/regex_engine.h"

namespace quorvel {
namespace {

TEST(DetectPageLanguage, TakesTheLangAttributeElseTheSitesDomain) {
  const struct {
    const char* name;
    std::string page;
    const char* home;
    // The claimed language, kept even if it has no table: lang="lt-LT" gives code lt with the
    // English table. Norwegian "no" is turned into "nb", the code its table has.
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
      {"unquoted", "<html lang=pl class=x>", "", "pl", "pl"},
      {"a commented-out tag is not read", "<!-- <html lang=\"de\"> -->\n<html lang=\"fr\">", "",
       "fr", "fr"},
      {"nor one in a comment left open", "<!-- <html lang=\"de\">", "https://www.parkrun.se/x/",
       "sv", "sv"},
      {"an empty comment hides nothing", "<!--><html lang=\"it\"><!---><html lang=\"de\">", "",
       "it", "it"},
      {"a longer name is no html tag", "<htmlish lang=\"de\"><html lang=\"fi\">", "", "fi", "fi"},
      {"nothing to go by", "<html><body>", "", "en", "en"},
      {"empty page", "", "", "en", "en"},
  };
  for (const auto& c : cases) {
    const PageLanguage language = DetectPageLanguage(c.page, c.home);
    EXPECT_EQ(language.code, c.code) << c.name;
    EXPECT_EQ(language.words.language, c.table) << c.name;
    // Ends the test on null before the next check follows the pointer.
    ASSERT_NE(language.table, nullptr) << c.name;
    EXPECT_EQ(language.table->code, c.table) << c.name;
  }
}

// A page holding the page words of the table `code`: an age cell, the notes
// and the volunteers sentence, the last in capitals.
std::string PageInWordsOf(const char* code) {
  const PageWords words = LanguageOfCode(code).words;
  std::string sentence = words.volunteers_sentence;
  // Changes just the ASCII letters: the bytes of an "ö" in UTF-8 are left as they are, and the
  // result does not depend on the C locale. Detection must therefore find the sentence whatever
  // the case of its ASCII letters.
  std::transform(sentence.begin(), sentence.end(), sentence.begin(), [](char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
  });
  return "<td>VW40-44<div>65.43% " + words.age_grade_words + "</div></td><td>20:02<div>" +
         words.new_pb_note + "!</div></td><td>21:10<div>" + words.first_timer_note +
         "!</div></td>\n<p>" + sentence + " <a>Ann SMITH</a></p>\n";
}

// The words are weighed against each other, so a stray one does not decide. Three English words
// against all four German ones give German, while three against three keep the claimed language.
// Words two languages share do no harm either: a Danish page holds two of the Norwegian ones and
// stays Danish.
TEST(DetectPageLanguage, ThePagesWordsOverruleWhatItClaims) {
  const std::string german = PageInWordsOf("de");
  const std::string english = PageInWordsOf("en");
  const struct {
    const char* name;
    std::string page;
    const char* home;
    const char* code;  // and table
    // Empty where the claim stands, or where there was none to contradict, as for German words on
    // a site not known. An lt page with English words gets none either, since it is read by the
    // English table anyway. The quoted lang value is made printable, one "?" for each byte outside
    // plain ASCII text, and a long one is cut short with "...".
    const char* warning;
  } cases[] = {
      {"English words, lang de", "<html lang=\"de-DE\">" + english, "", "en",
       "Warning: the page says lang=\"de-DE\" but its words are English; read as English."},
      {"German words and an English role, lang en",
       "<html lang=\"en-GB\">" + german + "<td>First Timers Briefing</td>", "", "de",
       "Warning: the page says lang=\"en-GB\" but its words are German; read as German."},
      {"English words and a German one, lang en", "<html lang=\"en\">" + english + "Neue PB", "",
       "en", ""},
      {"Danish words, which share two with Norwegian",
       "<html lang=\"da-DK\">" + PageInWordsOf("da"), "", "da", ""},
      {"Norwegian words, lang da", "<html lang=\"da-DK\">" + PageInWordsOf("nb"), "", "nb",
       "Warning: the page says lang=\"da-DK\" but its words are Norwegian; read as Norwegian."},
      {"a lang without a table, English words", "<html lang=\"lt\">" + english, "", "lt", ""},
      {"a lang without a table, French words", "<html lang=\"lt\">" + PageInWordsOf("fr"), "", "fr",
       "Warning: the page says lang=\"lt\" but its words are French; read as French."},
      {"three of the claimed language's words, all four German ones",
       "<html lang=\"en\">" + german + "New PB age grade volunteers who made this event happen:",
       "", "de", "Warning: the page says lang=\"en\" but its words are German; read as German."},
      {"three of the claimed language's words, three German ones",
       "<html lang=\"en\">New PB age grade volunteers who made this event happen: Neue PB "
       "Erstteilnahme alterskorrigierte Leistung",
       "", "en", ""},
      {"no words at all", "<html lang=\"de\"><body></body>", "", "de", ""},
      {"English words on the German site", "<html>" + english,
       "https://www.parkrun.com.de/kingsmead/", "en",
       "Warning: the page is on parkrun.com.de, whose pages are in German, but its words are "
       "English; read as English."},
      {"German words on no known site, claiming nothing", "<html>" + german,
       "https://www.parkrun.lt/x/", "de", ""},
      {"the value shown as written, on one line",
       "<html lang=\"fr-\x01\xc3\xa9" + std::string(50, 'x') + "\">" + german, "", "de",
       "Warning: the page says lang=\"fr-???xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx...\" but its "
       "words are German; read as German."},
  };
  for (const auto& c : cases) {
    // Filled beforehand to show that the call replaces the old text, also with an empty one when
    // there is nothing to warn about.
    std::string warning = "left over";
    const PageLanguage language = DetectPageLanguage(c.page, c.home, &warning);
    EXPECT_EQ(language.code, c.code) << c.name;
    ASSERT_NE(language.table, nullptr) << c.name;
    EXPECT_EQ(language.words.language, language.table->code) << c.name;
    // The code and the table's code differ just for lt, which has no table. The code is made a
    // string first, since == on two character pointers would compare addresses.
    EXPECT_EQ(language.table->code, std::string(c.code) == "lt" ? "en" : c.code) << c.name;
    EXPECT_EQ(warning, c.warning) << c.name;
  }
  // The words' locale takes the site's country, as the claimed one would.
  EXPECT_EQ(DetectPageLanguage("<html lang=\"de\">" + english, "https://www.parkrun.us/x/").locale,
            "en-US");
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
    // Of the languages listed here, Japanese is the one that writes a placing as a bare number.
    EXPECT_EQ(language.placing == PlacingForm::kBareNumber, std::string(c.code) == "ja") << c.code;
  }
}

TEST(LanguageOfCode, HoldsTheWordsOfEveryPublishedLanguageAndEnglishForTheRest) {
  const PageWords english = LanguageOfCode("en").words;
  EXPECT_EQ(english.language, "en");
  EXPECT_EQ(english.new_pb_note, "New PB");
  EXPECT_EQ(english.first_timer_note, "First Timer");
  EXPECT_EQ(english.age_grade_words, "age grade");
  EXPECT_EQ(english.volunteers_sentence, "volunteers who made this event happen:");

  // Each listed code must lead to a table of its own. If one were missing, the English fallback
  // would show in the language check.
  for (const char* code : {"de", "da", "nb", "sv", "fi", "pl", "nl", "it", "ja", "fr"}) {
    const PageWords words = LanguageOfCode(code).words;
    EXPECT_EQ(words.language, code);
    for (const auto* word : {&words.new_pb_note, &words.first_timer_note, &words.age_grade_words,
                             &words.volunteers_sentence}) {
      EXPECT_FALSE(word->empty()) << code;
    }
    // Guards against a table whose entry was left in English; the other words are checked only for
    // being there.
    EXPECT_NE(words.new_pb_note, english.new_pb_note) << code;
  }

  // "xx" must have no table in this program. The added-language test expects one under that very
  // code, so the two can't be linked together.
  for (const char* code : {"lt", "", "EN", "xx"}) {
    const PageWords words = LanguageOfCode(code).words;
    EXPECT_EQ(words.language, "en") << code;
    EXPECT_EQ(words.volunteers_sentence, english.volunteers_sentence) << code;
  }
}

// The tables as the build expanded them: each names its language and sites,
// and its report has every [[key]] filled, its own phrases among them.
TEST(LanguageTables, EachIsWholeAndItsReportHoldsItsPhrases) {
  std::set<std::string_view> codes;
  for (const auto& table : LanguageTables()) {
    // insert reports false for a code already in the set, so two tables with the same code fail
    // here.
    EXPECT_TRUE(codes.insert(table.code).second) << table.code;
    EXPECT_FALSE(table.name.empty()) << table.code;
    EXPECT_FALSE(table.sites.empty()) << table.code;
    EXPECT_FALSE(table.words.volunteers_sentence.empty()) << table.code;
    EXPECT_EQ(table.report_template.find("[["), std::string_view::npos) << table.code;
    for (const auto& phrase : table.phrases) {
      // A phrase with the skeleton's [[date]] is filled in the report.
      const std::string_view text = phrase.text.substr(0, phrase.text.find("[["));
      EXPECT_NE(table.report_template.find(text), std::string_view::npos)
          << table.code << ' ' << phrase.key;
    }
  }
  // The other tables take their missing phrases from this one, so it has to be present.
  EXPECT_TRUE(codes.contains("en"));
}

// Not a check: lists, per table, the phrases it lacks, which its report takes
// from the English table (in the test's output and its XML report).
TEST(LanguageTables, ListsThePhrasesEachTableLacks) {
  const LanguageTable& english = *LanguageOfCode("en").table;
  for (const auto& table : LanguageTables()) {
    // A counted phrase ("pb_intro.one", "pb_intro.other") is given when the
    // table has any of its forms: which forms depends on the language.
    const auto phrase_of = [](std::string_view key) { return key.substr(0, key.find('.')); };
    std::string missing;
    std::string_view last;
    for (const auto& phrase : english.phrases) {
      const std::string_view key = phrase_of(phrase.key);
      // Skips the further forms of the phrase just handled. This relies on the forms standing next
      // to each other in the English table; if they were apart, a missing phrase would be listed
      // twice.
      if (key == last) {
        continue;
      }
      last = key;
      const bool given =
          std::any_of(table.phrases.begin(), table.phrases.end(),
                      [&](const LanguagePhrase& own) { return phrase_of(own.key) == key; });
      if (!given) {
        // The space goes in front of a key once there is one before it, so the list has none at
        // either end.
        missing += (missing.empty() ? "" : " ") + std::string(key);
      }
    }
    // The code is part of the name because a second property of the same name would replace the
    // first.
    const std::string name = "missing_phrases_" + std::string(table.code);
    ::testing::Test::RecordProperty(name, missing);
    std::cout << table.code << " lacks: " << (missing.empty() ? "(none)" : missing) << '\n';
  }
}

// The texts hold characters with a meaning in patterns, and LiteralPattern must take that meaning
// away. Unescaped, the dot in "Wsp. wieku" would also accept "WspX wieku".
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
    // The anchors demand the whole text; without them a pattern matching just a part of it would
    // pass. The assertion keeps the searches below from running on a pattern that was not set.
    ASSERT_TRUE(engine.SetPattern("^" + LiteralPattern(c.text) + "$")) << c.text;
    EXPECT_TRUE(engine.Exec(c.text)) << c.text;
    EXPECT_FALSE(engine.Exec(c.near_miss)) << c.text;
  }
}

}  // namespace
}  // namespace quorvel
