#include "report/locale_forms.h"

#include <gtest/gtest.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <set>
#include <string>

#include "test_support.h"

namespace quorvel {
namespace {

namespace chrono = std::chrono;

std::string Iso(const std::optional<chrono::year_month_day>& date) {
  return date ? IsoDate(*date) : "(none)";
}

TEST(ReadEventDate, ReadsTheDateAsTheSitesWriteIt) {
  const struct {
    const char* name;
    const char* text;
    bool month_first;
    const char* iso;
  } cases[] = {
      // 4 June 2024 is a Tuesday, 6 April 2024 a Saturday.
      {"US browser, Saturday read month first", "4/6/24", false, "2024-04-06"},
      // 7 December 2024 is a Saturday, 12 July 2024 a Friday.
      {"older layout, Saturday read day first", "07/12/2024", true, "2024-12-07"},
      {"2026 layout", "2026-02-28", false, "2026-02-28"},
      {"Christmas Day, a Wednesday, read month first", "12/25/19", false, "2019-12-25"},
      // 19 December 2025 is a Friday, 25 December 2019 a Wednesday.
      {"Christmas Day before the locale's order", "19-12-25", false, "2019-12-25"},
      // 1 December 2019 is a Sunday, 12 January 2019 a Saturday: the
      // Saturday wins even over the locale's order.
      {"Saturday before the locale's order", "01/12/2019", false, "2019-01-12"},
      // 3 February and 2 March 2024 are both Saturdays.
      {"two Saturdays on a British page", "03/02/2024", false, "2024-02-03"},
      {"two Saturdays on an American page", "03/02/2024", true, "2024-03-02"},
      // 12 January 2023 is a Thursday, 1 December 2023 a Friday.
      {"neither a Saturday nor a special day, day first", "12/01/2023", false, "2023-01-12"},
      {"neither a Saturday nor a special day, month first", "12/01/2023", true, "2023-12-01"},
      {"only one reading is a date", "17/04/2023", true, "2023-04-17"},
      {"dots", "28.02.2026", false, "2026-02-28"},
      {"spaces around", " 16/08/2025\n", false, "2025-08-16"},
      // 26 February 2028 is a Saturday, 2026-02-28 too: the day-first reading
      // goes before the year-first one.
      {"two-digit year first, two Saturdays", "26-02-28", false, "2028-02-26"},
      {"29 February of a leap year", "29/02/2020", false, "2020-02-29"},
      {"29 February of another year", "29/02/2021", false, "(none)"},
      {"no month 13 either way", "13/13/2024", false, "(none)"},
      {"not a date", "Saturday", false, "(none)"},
      {"empty", "", false, "(none)"},
      {"three-digit year", "07/12/202", false, "(none)"},
      {"two numbers", "07/12", false, "(none)"},
      {"four numbers", "07/12/2024/1", false, "(none)"},
      {"another separator", "07 12 2024", false, "(none)"},
      {"text after the date", "07/12/2024 (Saturday)", false, "(none)"},
      {"no-break spaces around",
       "\xC2\xA0"
       "16/08/2025\xC2\xA0",
       false, "2025-08-16"},
      {"figure and narrow no-break spaces", "\xE2\x80\x87 16/08/2025\xE2\x80\xAF", false,
       "2025-08-16"},
      {"ideographic space, line separator, em space",
       "\xE3\x80\x80"
       "2026-02-28\xE2\x80\xA8\xE2\x80\x83",
       false, "2026-02-28"},
      {"a no-break space inside", "16/08\xC2\xA0/2025", false, "(none)"},
      {"a zero-width space is no white space",
       "\xE2\x80\x8B"
       "16/08/2025",
       false, "(none)"},
      {"a broken sequence at the end", "16/08/2025\xC2", false, "(none)"},
      {"next line (U+0085) is white space", "16/08/2025\xC2\x85", false, "2025-08-16"},
      {"an overlong no-break space is none",
       "\xE0\x82\xA0"
       "16/08/2025",
       false, "(none)"},
      {"only blanks", "\xC2\xA0\xE2\x80\xAF", false, "(none)"},
      // ICU writes days before the Gregorian calendar's first whole year in
      // the Julian calendar: such a date is left as written.
      {"year 0", "01/01/0000", false, "(none)"},
      {"year 1", "2/1/0001", false, "(none)"},
      {"last day before 1583", "31/12/1582", false, "(none)"},
      {"first day of 1583", "01/01/1583", false, "1583-01-01"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Iso(ReadEventDate(c.text, c.month_first)), c.iso) << c.name;
  }
}

TEST(LongDate, WritesTheFullDateOfTheLocale) {
  const struct {
    const char* locale;
    chrono::year_month_day date;
    const char* text;
  } cases[] = {
      // ICU 72's own form for British English has a comma after the weekday.
      {"en-GB", chrono::year(2024) / 12 / 7, "Saturday, 7 December 2024"},
      {"en-US", chrono::year(2024) / 12 / 7, "Saturday, December 7, 2024"},
      {"en-IE", chrono::year(2024) / 12 / 7, "Saturday 7 December 2024"},
      {"de-DE", chrono::year(2026) / 2 / 28, "Samstag, 28. Februar 2026"},
      {"ja-JP", chrono::year(2024) / 4 / 6,
       "2024\xE5\xB9\xB4"
       "4\xE6\x9C\x88"
       "6\xE6\x97\xA5"
       "\xE5\x9C\x9F\xE6\x9B\x9C\xE6\x97\xA5"},
      {"fr-FR", chrono::year(2024) / 1 / 1, "lundi 1 janvier 2024"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(LongDate(c.date, c.locale), c.text) << c.locale;
  }
  // Before 1583 ICU's calendar is the Julian one: no long date is made.
  EXPECT_EQ(LongDate(chrono::year(0) / 1 / 1, "en-GB"), "");
  EXPECT_EQ(LongDate(chrono::year(1582) / 12 / 31, "en-GB"), "");
  EXPECT_EQ(LongDate(chrono::year(1583) / 1 / 1, "en-GB"), "Saturday, 1 January 1583");
}

// The date of a Saturday is that Saturday wherever the program runs, and the
// process's default zone (a day ahead of UTC here) stays as it was.
TEST(LongDate, NeitherReadsNorSetsTheDefaultTimeZone) {
  const std::unique_ptr<icu::TimeZone> before(icu::TimeZone::createDefault());
  const std::unique_ptr<icu::TimeZone> ahead(icu::TimeZone::createTimeZone("Pacific/Kiritimati"));
  icu::TimeZone::setDefault(*ahead);
  EXPECT_EQ(LongDate(chrono::year(2024) / 12 / 7, "en-GB"), "Saturday, 7 December 2024");
  const std::unique_ptr<icu::TimeZone> after(icu::TimeZone::createDefault());
  icu::UnicodeString id;
  after->getID(id);
  icu::TimeZone::setDefault(*before);
  EXPECT_TRUE(id == icu::UnicodeString("Pacific/Kiritimati"));
}

TEST(PlacingOrdinal, WritesTheOrdinalMarkOfTheLocale) {
  const struct {
    const char* language;
    const char* position;
    const char* placing;
  } cases[] = {
      {"en", "1", "1st"},
      {"en", "2", "2nd"},
      {"en", "3", "3rd"},
      {"en", "4", "4th"},
      {"en", "11", "11th"},
      {"en", "12", "12th"},
      {"en", "13", "13th"},
      {"en", "21", "21st"},
      {"en", "22", "22nd"},
      {"en", "23", "23rd"},
      {"en", "101", "101st"},
      {"en", "102", "102nd"},
      {"en", "111", "111th"},
      {"en", "112", "112th"},
      {"en", "113", "113th"},
      {"en", "0", "0th"},
      {"en", "1001", "1001st"},
      {"lt", "22", "22nd"},
      {"de", "17", "17."},
      {"de", "1001", "1001."},
      {"pl", "3", "3."},
      {"da", "5", "5."},
      {"nb", "5", "5."},
      {"fi", "5", "5."},
      {"fr", "1", "1er"},
      {"fr", "21", "21e"},
      {"nl", "2", "2e"},
      {"it", "11", "11º"},
      {"sv", "1", "1:a"},
      {"sv", "22", "22:a"},
      {"sv", "12", "12:e"},
      {"sv", "17", "17:e"},
      {"sv", "101", "101:a"},
      {"ja", "17", "17"},
      // The text keeps its own form; only the mark is added.
      {"en", "0042", "0042nd"},
      {"en", "+7", "+7th"},
      {"en", "-3", "-3rd"},
      {"en", "", ""},
      {"en", "x", "x"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PlacingOrdinal(c.position, LanguageOfCode(c.language)), c.placing)
        << c.language << ' ' << c.position;
  }
}

// One row per language table: adding a language adds its table and a row here.
TEST(LanguageTables, EachLanguageHasItsLocaleAndForms) {
  const struct {
    const char* code;
    const char* home;  // an event on the language's site
    const char* locale;
    const char* saturday;     // 7 December 2024 in full
    const char* seventeenth;  // the placing 17
  } rows[] = {
      {"en", "https://www.parkrun.org.uk/riverside/", "en-GB", "Saturday, 7 December 2024", "17th"},
      {"de", "https://www.parkrun.com.de/kingsmead/", "de-DE", "Samstag, 7. Dezember 2024", "17."},
      {"da", "https://www.parkrun.dk/oldmill/", "da-DK", "lørdag den 7. december 2024", "17."},
      {"nb", "https://www.parkrun.no/oldmill/", "nb-NO", "lørdag 7. desember 2024", "17."},
      {"sv", "https://www.parkrun.se/kingsmead/", "sv-SE", "lördag 7 december 2024", "17:e"},
      {"fi", "https://www.parkrun.fi/lakeriverside/", "fi-FI", "lauantai 7. joulukuuta 2024",
       "17."},
      {"pl", "https://www.parkrun.pl/kingsmead/", "pl-PL", "sobota, 7 grudnia 2024", "17."},
      {"nl", "https://www.parkrun.co.nl/kingsmead/", "nl-NL", "zaterdag 7 december 2024", "17e"},
      {"it", "https://www.parkrun.it/riverside/", "it-IT", "sabato 7 dicembre 2024", "17º"},
      {"ja", "https://www.parkrun.jp/oldmill/", "ja-JP",
       "2024\xE5\xB9\xB4"
       "12\xE6\x9C\x88"
       "7\xE6\x97\xA5\xE5\x9C\x9F\xE6\x9B\x9C\xE6\x97\xA5",
       "17"},
      {"fr", "https://www.parkrun.fr/kingsmead/", "fr-FR", "samedi 7 décembre 2024", "17e"},
  };
  std::set<std::string> tables;
  for (const auto& entry :
       std::filesystem::directory_iterator(testing::SourceDir() / "resources/languages")) {
    if (entry.path().extension() == ".txt") {
      tables.insert(entry.path().stem().string());
    }
  }
  std::set<std::string> codes;
  for (const auto& row : rows) {
    codes.insert(row.code);
    const PageLanguage language = LanguageOfCode(row.code, row.home);
    EXPECT_EQ(language.words.language, row.code);
    EXPECT_EQ(language.locale, row.locale) << row.code;
    EXPECT_FALSE(language.month_first) << row.code;
    EXPECT_EQ(LongDate(chrono::year(2024) / 12 / 7, language.locale), row.saturday) << row.code;
    EXPECT_EQ(PlacingOrdinal("17", language), row.seventeenth) << row.code;
  }
  EXPECT_EQ(codes, tables);
}

}  // namespace
}  // namespace quorvel
