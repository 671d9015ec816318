/*
 * Checks the parsers that split the text of one table cell into fields, and the two functions that
 * put a time together. A parser returns whether the cell had the expected form and writes its
 * fields to output parameters, which must all be empty after a failure. The fields stay text, so
 * ParseTimeCell yields hours, minutes and seconds in the form FormatTime takes. Cells often run
 * two values together without a space, and many cases fix where one ends and the next begins.
 */
#include "extract/row_fields.h"

#include <gtest/gtest.h>

#include <string>

namespace quorvel {
namespace {

// Outputs start filled, so that a parser that leaves them alone shows up.
const char* const kStale = "stale";

// The first digit ends the name: "Ann SMITH123 parkruns" gives "Ann SMITH" and "123". Blanks
// around the name go and runs of them inside become one space, while character references stay as
// written. The word after the count may be in another language, but a cell without a name or
// without a count fails.
TEST(ParseNameCell, SplitsNameAndRunCount) {
  struct Case {
    const char* cell;
    bool matched;
    const char* name;
    const char* run_count;
  };
  const Case cases[] = {
      {"Ann SMITH123 parkruns", true, "Ann SMITH", "123"},
      {"Ann SMITH1 parkrun\n| 2 volunteers", true, "Ann SMITH", "1"},
      {"Zo&euml; O'NEIL50 parkruns | 3 volunteer", true, "Zo&euml; O'NEIL", "50"},
      // The 2026 layout indents the run count under the name.
      {"Owen LOVEGROVE                4 parkruns", true, "Owen LOVEGROVE", "4"},
      {"\t Anna M\xC3\x9CLLER\t\n12 Teilnahmen", true, "Anna M\xC3\x9CLLER", "12"},
      {"Peter    VAN  DER\t\tBERG7 parkruns", true, "Peter VAN DER BERG", "7"},
      {"Unknown", false, "", ""},
      {"\xC2\xA0", false, "", ""},
      {"", false, "", ""},
      {"123 parkruns", false, "", ""},
  };
  for (const auto& c : cases) {
    std::string name = kStale;
    std::string run_count = kStale;
    EXPECT_EQ(ParseNameCell(c.cell, name, run_count), c.matched) << c.cell;
    EXPECT_EQ(name, c.name) << c.cell;
    EXPECT_EQ(run_count, c.run_count) << c.cell;
  }
}

TEST(ParseTimeCell, SplitsTimeAndNote) {
  struct Case {
    const char* cell;
    bool matched;
    // Empty when the cell has only minutes and seconds, and otherwise kept as written, so "1" and
    // "01" stay different.
    const char* hours;
    const char* minutes;
    const char* seconds;
    // Takes everything after the seconds unchanged, including a leading line feed.
    const char* note;
  };
  // Minutes and seconds need two digits each, which is why "5:07" fails, and the time must start
  // at the first byte, which is why " 23:45" fails.
  const Case cases[] = {
      {"23:45", true, "", "23", "45", ""},
      {"1:02:03", true, "1", "02", "03", ""},
      {"01:02:03", true, "01", "02", "03", ""},
      {"23:45New PB!", true, "", "23", "45", "New PB!"},
      {"1:05:00First Timer!", true, "1", "05", "00", "First Timer!"},
      {"27:05\nNew PB!", true, "", "27", "05", "\nNew PB!"},
      {"5:07", false, "", "", "", ""},
      {"", false, "", "", "", ""},
      {" 23:45", false, "", "", "", ""},
      {"&nbsp;", false, "", "", "", ""},
  };
  for (const auto& c : cases) {
    std::string hours = kStale;
    std::string minutes = kStale;
    std::string seconds = kStale;
    std::string note = kStale;
    EXPECT_EQ(ParseTimeCell(c.cell, hours, minutes, seconds, note), c.matched) << c.cell;
    EXPECT_EQ(hours, c.hours) << c.cell;
    EXPECT_EQ(minutes, c.minutes) << c.cell;
    EXPECT_EQ(seconds, c.seconds) << c.cell;
    EXPECT_EQ(note, c.note) << c.cell;
  }
}

// The category has a fixed shape, which is what separates it from the grade: two capitals, two
// digits and perhaps a hyphen with two more. "JW1051.20%" therefore splits into "JW10" and
// "51.20%", and "SM25-29100.00%" into "SM25-29" and "100.00%". Both letters and words are
// case-sensitive.
TEST(ParseAgeCell, SplitsCategoryAndGrade) {
  struct Case {
    const char* cell;
    bool matched;
    const char* category;
    const char* grade;
  };
  const Case cases[] = {
      {"VM40-4465.43% age grade", true, "VM40-44", "65.43%"},
      {"JW1051.20% age grade", true, "JW10", "51.20%"},
      {"SM25-29100.00% age grade", true, "SM25-29", "100.00%"},
      {"VW70-7481.34% age grade\n", true, "VW70-74", "81.34%"},
      {"VM40-44", false, "", ""},
      {"vm40-4465.43% age grade", false, "", ""},
      {"VM40-4465.43% Age Grade", false, "", ""},
      {"", false, "", ""},
  };
  for (const auto& c : cases) {
    std::string category = kStale;
    std::string grade = kStale;
    EXPECT_EQ(ParseAgeCell(c.cell, "age grade", category, grade), c.matched) << c.cell;
    EXPECT_EQ(category, c.category) << c.cell;
    EXPECT_EQ(grade, c.grade) << c.cell;
  }
}

// The words are compared as plain text, not as a pattern: the dot in "Wsp. wieku" must not accept
// the "X" in "WspX wieku".
TEST(ParseAgeCell, TakesThePageLanguagesWordsLiterally) {
  struct Case {
    const char* words;
    const char* cell;
    bool matched;
    const char* category;
    const char* grade;
  };
  // English cases in between show that a change of words takes effect.
  const Case cases[] = {
      {"alterskorrigierte Leistung", "SM30-3476.77% alterskorrigierte Leistung", true, "SM30-34",
       "76.77%"},
      {"age grade", "SM30-3476.77% alterskorrigierte Leistung", false, "", ""},
      {"Wsp. wieku", "JM1051.20% Wsp. wieku", true, "JM10", "51.20%"},
      {"Wsp. wieku", "JM1051.20% WspX wieku", false, "", ""},
      {"age grade", "JM1051.20% age grade", true, "JM10", "51.20%"},
      {"\xE5\xB9\xB4\xE9\xBD\xA2\xE5\x88\xA5\xE8\xA9\x95\xE4\xBE\xA1",
       "VW45-4970.00% \xE5\xB9\xB4\xE9\xBD\xA2\xE5\x88\xA5\xE8\xA9\x95\xE4\xBE\xA1", true,
       "VW45-49", "70.00%"},
      {"alterskorrigierte Leistung", "SM30-3476.77% age grade", false, "", ""},
  };
  // The words change from call to call, so a parser that held on to those of an earlier call would
  // fail here.
  for (const auto& c : cases) {
    std::string category = kStale;
    std::string grade = kStale;
    EXPECT_EQ(ParseAgeCell(c.cell, c.words, category, grade), c.matched) << c.cell;
    EXPECT_EQ(category, c.category) << c.cell;
    EXPECT_EQ(grade, c.grade) << c.cell;
  }
}

// Blanks before the word are skipped, whether written as bytes or as references, and a digit, a
// blank or a reference ends it: "Male289" gives "Male". Bytes outside ASCII count as part of the
// word.
TEST(ParseGenderCell, TakesTheWordThatStartsTheCell) {
  const struct {
    const char* cell;
    bool matched;
    const char* gender;
  } cases[] = {
      {"Male289", true, "Male"},
      {"Female", true, "Female"},
      // The 2026 layout: the word, then the place within the gender.
      {"\n                Male\n              \n1/33\n", true, "Male"},
      {"M\xC3\xA4nnlich 1/46", true, "M\xC3\xA4nnlich"},
      {"\xE7\x94\xB7\xE6\x80\xA7"
       "12",
       true, "\xE7\x94\xB7\xE6\x80\xA7"},
      {" ", false, ""},
      {"", false, ""},
      {"29", false, ""},
      // Cells a browser shows as blank: no word, so the row joins no group.
      {"&nbsp;", false, ""},
      {"&NBSP;", false, ""},
      {"&#160;\n", false, ""},
      {"\xC2\xA0", false, ""},
      {"\xE2\x80\xAF\xE3\x80\x80", false, ""},
      {"&nbsp;Female&nbsp;12", true, "Female"},
  };
  for (const auto& c : cases) {
    std::string gender = kStale;
    EXPECT_EQ(ParseGenderCell(c.cell, gender), c.matched) << c.cell;
    EXPECT_EQ(gender, c.gender) << c.cell;
  }
}

// Outer blanks are dropped and "&nbsp;" becomes a space, but other references such as "&amp;" stay
// as they are.
TEST(ParseClubCell, TakesTheTextAsShown) {
  const struct {
    const char* cell;
    const char* club;
  } cases[] = {
      {"Low Fell RC", "Low Fell RC"},
      {"\n   St Anne&#39;s RC\n  ", "St Anne&#39;s RC"},
      {"Tri &amp; Run&nbsp;Club", "Tri &amp; Run Club"},
      {"&nbsp;", ""},
      {"", ""},
  };
  for (const auto& c : cases) {
    std::string club = kStale;
    // A cell that leaves no text counts as not matched, so the expected result follows from the
    // club itself.
    EXPECT_EQ(ParseClubCell(c.cell, club), *c.club != '\0') << c.cell;
    EXPECT_EQ(club, c.club) << c.cell;
  }
}

TEST(FormatTime, JoinsTheTextsUnchanged) {
  EXPECT_EQ(FormatTime("", "27", "05"), "27:05");
  EXPECT_EQ(FormatTime("1", "02", "33"), "1:02:33");
  // Nothing is checked or filled in: empty hours drop their colon, and the one between minutes and
  // seconds remains.
  EXPECT_EQ(FormatTime("", "", ""), ":");
}

// Hours of 0 are left out and others are not padded, while minutes always take two digits, even in
// front: 0, 5, 7 gives "05:07".
TEST(FormatTimeNumbers, PadsMinutesAndSecondsOnly) {
  struct Case {
    int hours, minutes, seconds;
    const char* text;
  };
  const Case cases[] = {
      {0, 24, 0, "24:00"},
      {0, 5, 7, "05:07"},
      {1, 2, 3, "1:02:03"},
      {12, 0, 9, "12:00:09"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FormatTimeNumbers(c.hours, c.minutes, c.seconds), c.text) << c.text;
  }
}

}  // namespace
}  // namespace quorvel
