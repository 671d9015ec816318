/*
 * Checks what ClassifyResults writes into a context when it reads tab-separated results rows.
 * Helpers build the rows and an event numbered 112; the tests pass them in with a page language, a
 * context and a message, then compare the members the context holds. Statistics and FirstFinishers
 * flatten nested tables into one line of text, so a case can give its expected outcome as a
 * string. Order matters in these comparisons, since dumps and flattened text both show the
 * sequence in which entries were stored.
 */
#include "report/classify.h"

#include <gtest/gtest.h>

#include <string>

namespace quorvel {
namespace {

// Gives the order of the six cells that the row helpers must keep. Its first cell is no number, so
// the row is passed over; tests put it in front of their rows to show that.
const char* const kHeading = "Position\tparkrunner\tGender\tAge Group\tClub\tTime";

// A results row with the cells that are read; gender and club stay empty.
std::string Row(const std::string& position, const std::string& parkrunner, const std::string& age,
                const std::string& time) {
  // The two tabs after the parkrunner make the empty gender cell and the two after the age the
  // empty club cell, so the time stays the sixth cell.
  return position + "\t" + parkrunner + "\t\t" + age + "\t\t" + time;
}

// A results row with a gender cell too.
std::string GenderRow(const std::string& position, const std::string& parkrunner,
                      const std::string& gender, const std::string& time) {
  return position + "\t" + parkrunner + "\t" + gender + "\t\t\t" + time;
}

// Event number 112, in its details and as the context holds it.
EventDetails Event() {
  EventDetails details;
  details.found = true;
  details.event_number = "112";
  return details;
}
Context EventContext() { return Context::parse(R"({"event_number":"112"})"); }

PageLanguage English() { return LanguageOfCode("en"); }

// The entries of every statistic, in order: "palindrome=20:02 ...".
std::string Statistics(const Context& context) {
  std::string text;
  // Without any statistic there is no stats member, and operator[] on a const context needs the
  // member to exist.
  if (!context.contains("stats")) {
    return text;
  }
  for (const auto& [statistic, table] : context["stats"].items()) {
    // count and ready? lie beside the tables in stats but are a number and a boolean, so they are
    // passed over.
    if (!table.is_object()) {
      continue;
    }
    for (const auto& entry : table["list"]) {
      text += (text.empty() ? "" : " ") + statistic + "=" + entry["value"].get<std::string>();
    }
  }
  return text;
}

TEST(ClassifyResults, FailsWhenNoRowHasAPosition) {
  const TextLines cases[] = {
      {},
      {kHeading},
      {Row("", "Ann SMITH3 parkruns", "", "20:00"), Row("1st", "Bob LEE3 parkruns", "", "")},
  };
  for (const auto& rows : cases) {
    Context context = EventContext();
    std::string message;
    EXPECT_FALSE(ClassifyResults(rows, Event(), English(), context, message)) << LinesText(rows);
    EXPECT_EQ(message, "No participant data extracted.") << LinesText(rows);
    // A failed call must leave the context as it was, without a participants member of 0 or
    // half-filled tables.
    EXPECT_EQ(context, EventContext()) << LinesText(rows);
  }
}

TEST(ClassifyResults, CountsRowsWhosePositionIsAWholeNumber) {
  // The position must fit a 32-bit signed integer: 2147483647 counts and 2147483648, one more,
  // does not. One sign and leading zeros are accepted, while spaces around the number, a lone
  // sign, two signs, hexadecimal forms, fractions and a non-breaking space rule the row out.
  const std::pair<const char*, bool> cases[] = {
      {"1", true},          {"+7", true},          {"-3", true},          {"0042", true},
      {"2147483647", true}, {"-2147483648", true}, {"2147483648", false}, {"-2147483649", false},
      {" 1", false},        {"1 ", false},         {"+", false},          {"+-1", false},
      {"$1F", false},       {"0x1F", false},       {"1.5", false},        {"\xC2\xA0", false},
  };
  for (const auto& [position, counted] : cases) {
    Context context = EventContext();
    std::string message;
    EXPECT_EQ(ClassifyResults({Row(position, "Ann SMITH3 parkruns", "", "20:00")}, Event(),
                              English(), context, message),
              counted)
        << position;
    EXPECT_EQ(context.value("participants", 0), counted ? 1 : 0) << position;
  }
}

// Comparing whole dumps pins member order and value kinds as well as contents. In stats, count and
// ready? move behind the tables already there and a new table is added after them. Bob's placing
// is stored before his palindrome, so palindrome, the last new table, ends up after count.
TEST(ClassifyResults, FillsTheContextRowByRow) {
  const TextLines rows = {
      kHeading,
      Row("1", "Ann SMITH25 parkruns", "VW35-3981.34% age grade", "17:12New PB!"),
      Row("2", "Bob JONES2 parkruns", "SM25-2970.00% age grade", "20:02First Timer!"),
      // Unknown finishers have no other cells worth reading.
      "3\tUnknown\t\xC2\xA0\t\xC2\xA0\t\xC2\xA0\t\xC2\xA0",
      "4\tUnknown\t&nbsp;\t&nbsp;\t&nbsp;\t&nbsp;",
      Row("5", "Cy LEE150 parkruns", "", "27:05"),
      // Seconds beyond the clock: counted, but without a finish time.
      Row("6", "Dee SHAW10 parkruns", "JW1051.20% age grade", "27:75New PB!"),
  };
  Context context = EventContext();
  std::string message;
  ASSERT_TRUE(ClassifyResults(rows, Event(), English(), context, message));
  // The average takes the three readable times: 1032 + 1202 + 1625 = 3859 seconds, over 3 is
  // 1286.33, shown as 21:26. The same three rows make registered_participants 3, while
  // participants counts all six positions. Dee's 27:75 keeps her out of pb despite the note, yet
  // her 10 runs and JW10 category still give a milestone and a junior. Cy's 150 goes to other and
  // unofficial, so the milestone count stays at 2.
  EXPECT_EQ(context.dump(), Context::parse(R"({"event_number":"112",
      "stats":{
        "age_grade":{"list":[{"name":"Ann SMITH","value":"81.34%"}],"count":1,"ready?":true},
        "placing_parkruns":{"list":[{"name":"Bob JONES","value":"2nd"}],"count":1,"ready?":true},
        "count":3,"ready?":true,
        "palindrome":{"list":[{"name":"Bob JONES","value":"20:02"}],"count":1,"ready?":true}},
      "pb":{"list":[{"name":"Ann SMITH","value":"17:12"}],"count":1,"ready?":true},
      "milestones":{
        "25":{"list":[{"name":"Ann SMITH","value":"25"}],"count":1,"ready?":true},
        "other":{"list":[{"name":"Cy LEE","value":"150"}],"count":1,"ready?":true},
        "unofficial":1,
        "10":{"list":[{"name":"Dee SHAW","value":"10"}],"count":1,"ready?":true},
        "count":2,"official?":true,"ready?":true},
      "first_timer":{"list":[{"name":"Bob JONES","value":"20:02"}],"count":1,"ready?":true},
      "second_parkrun":{"list":[{"name":"Bob JONES","value":"20:02"}],"count":1,"ready?":true},
      "visitors":{"list":[{"name":"Bob JONES","value":"2"}],"count":1,"ready?":true,"parkruns":2},
      "juniors":{"count":1,"ready?":true},
      "average_time":"21:26","participants":6,"registered_participants":3})")
                                .dump());
}

TEST(ClassifyResults, FindsTheStatisticsOfOneFinisher) {
  struct Case {
    const char* position;
    const char* parkrunner;
    const char* age;
    const char* time;
    const char* statistics;
  };
  // Seven runs against position 3, and an age grade of 65.00% where the statistic starts at
  // 80.00%, keep these shared cells from adding a statistic of their own.
  const char* const ann = "Ann SMITH7 parkruns";
  const char* const grade = "VW35-3965.00% age grade";
  // An hour in front changes little: 1:44:44 still matches and 1:32:10 still blasts off, but the
  // palindrome is broken, as 14444 reads 44441 backwards. A sequence climbs one digit at a time,
  // so 45:56 with its repeated 5 is none, and 01:23 is not taken as one either. The age cell joins
  // category and grade without a gap, so VW35-39100.00% must be split after 39 to give 100.00%.
  // Placings need the position to equal the run count or the event number.
  const Case cases[] = {
      {"3", ann, grade, "44:44", "minutes_match_seconds=44:44 palindrome=44:44"},
      {"3", ann, grade, "1:44:44", "minutes_match_seconds=1:44:44"},
      {"3", ann, grade, "20:02", "palindrome=20:02"},
      {"3", ann, grade, "30:00", "minutes_no_seconds=30:00"},
      {"3", ann, grade, "1:05:00", "minutes_no_seconds=1:05:00"},
      {"3", ann, grade, "00:00",
       "minutes_no_seconds=00:00 minutes_match_seconds=00:00 palindrome=00:00"},
      {"3", ann, grade, "32:10", "blast_off=32:10"},
      {"3", ann, grade, "1:32:10", "blast_off=1:32:10"},
      {"3", ann, grade, "43:21", "blast_off=43:21"},
      {"3", ann, grade, "12:34", "sequence=12:34"},
      {"3", ann, grade, "23:45New PB!", "sequence=23:45"},
      {"3", ann, grade, "34:56", "sequence=34:56"},
      {"3", ann, grade, "01:23", ""},
      {"3", ann, grade, "45:56", ""},
      {"25", "Ann SMITH25 parkruns", grade, "", "placing_parkruns=25th"},
      {"1", "Ann SMITH1 parkrun", grade, "", "placing_parkruns=1st"},
      {"112", ann, grade, "", "placing_event=112th"},
      {"112", "Unknown", "", "", ""},
      {"3", ann, "VW35-3979.99% age grade", "", ""},
      {"3", ann, "VW35-3980.00% age grade", "", "age_grade=80.00%"},
      {"3", ann, "VW35-3991.20% age grade", "", "age_grade=91.20%"},
      {"3", ann, "VW35-39100.00% age grade", "", "age_grade=100.00%"},
      // Minutes or seconds beyond the clock make the time unreadable.
      {"3", ann, grade, "75:00", ""},
      {"3", ann, grade, "44:60", ""},
  };
  for (const auto& c : cases) {
    const std::string row = Row(c.position, c.parkrunner, c.age, c.time);
    Context context = EventContext();
    std::string message;
    ASSERT_TRUE(ClassifyResults({row}, Event(), English(), context, message)) << row;
    EXPECT_EQ(Statistics(context), c.statistics) << row;
    if (context.contains("stats")) {
      EXPECT_EQ(context["stats"]["ready?"], true) << row;
    }
  }
}

TEST(ClassifyResults, PutsTheLatestGroupMemberFirst) {
  // pb and first_timer follow the note after the time, first_parkrun and second_parkrun the run
  // count. Cy's note has other words before New PB!, which keeps him out of pb. Gus has 30 runs,
  // yet his note makes him a first timer, while Fay enters both first_timer and second_parkrun.
  const TextLines rows = {
      Row("3", "Ann SMITH7 parkruns", "", "20:10New PB!"),
      Row("5", "Bob JONES1 parkrun", "", "21:10First Timer!"),
      Row("6", "Cy LEE9 parkruns", "", "21:20Well done! New PB!"),
      Row("8", "Dee SHAW12 parkruns", "", "22:00New PB!"),
      Row("9", "Eve WEST1 parkrun", "", ""),
      Row("10", "Fay GRAY2 parkruns", "", "1:05:10First Timer!"),
      Row("11", "Gus HILL30 parkruns", "", "59:00First Timer!"),
  };
  Context context = EventContext();
  std::string message;
  ASSERT_TRUE(ClassifyResults(rows, Event(), English(), context, message));
  const std::pair<const char*, const char*> cases[] = {
      {"pb", R"([{"name":"Dee SHAW","value":"22:00"},{"name":"Ann SMITH","value":"20:10"}])"},
      {"first_timer", R"([{"name":"Gus HILL","value":"59:00"},)"
                      R"({"name":"Fay GRAY","value":"1:05:10"},)"
                      R"({"name":"Bob JONES","value":"21:10"}])"},
      // A finisher without a time still counts by the run count.
      {"first_parkrun",
       R"([{"name":"Eve WEST","value":":"},{"name":"Bob JONES","value":"21:10"}])"},
      {"second_parkrun", R"([{"name":"Fay GRAY","value":"1:05:10"}])"},
  };
  for (const auto& [table, list] : cases) {
    EXPECT_EQ(context.at(table).at("list").dump(), list) << table;
  }
  EXPECT_EQ(context["participants"], 7);
  // Eve has no time, so six of the seven finishers count as registered.
  EXPECT_EQ(context["registered_participants"], 6);
}

TEST(ClassifyResults, AveragesTheFinishTimes) {
  struct Case {
    TextLines times;
    const char* average;  // nullptr: no average_time
  };
  // Rows without a readable time are left out of both the sum and the divisor, so 20:00 and 99:00
  // average to 20:00. Across the hour, 3599 + 3603 = 7202 seconds over 2 is 3601, written 1:00:01.
  // With 24:00:00 out of range no time is left to divide by, so no average is stored.
  const Case cases[] = {
      {{"27:05"}, "27:05"},
      {{"20:00", "24:00", "28:01"}, "24:00"},  // 4321 s over 3 is 1440.33 s
      {{"20:00", ""}, "20:00"},
      {{"20:00", "99:00"}, "20:00"},
      {{"1:02:03"}, "1:02:03"},
      {{"59:59", "1:00:03"}, "1:00:01"},
      {{"", "24:00:00"}, nullptr},
  };
  for (const auto& c : cases) {
    TextLines rows;
    for (const auto& time : c.times) {
      rows.push_back(Row(std::to_string(rows.size() + 1), "Ann SMITH7 parkruns", "", time));
    }
    Context context = EventContext();
    std::string message;
    ASSERT_TRUE(ClassifyResults(rows, Event(), English(), context, message)) << LinesText(c.times);
    if (c.average == nullptr) {
      EXPECT_FALSE(context.contains("average_time")) << LinesText(c.times);
    } else {
      EXPECT_EQ(context.value("average_time", ""), c.average) << LinesText(c.times);
    }
    EXPECT_EQ(context["participants"], static_cast<int>(c.times.size())) << LinesText(c.times);
  }
}

TEST(ClassifyResults, NeedsNoEventNumber) {
  Context context = Context::object();
  std::string message;
  // Default details and an empty context carry no event number, so placing_event cannot apply;
  // position 7 with seven runs still gives the other placing.
  ASSERT_TRUE(ClassifyResults({Row("7", "Ann SMITH7 parkruns", "", "")}, EventDetails(), English(),
                              context, message));
  EXPECT_EQ(Statistics(context), "placing_parkruns=7th");
}

// A German page: its notes mark the groups and its age-grade words end the
// age cell, so that a J category marks a junior; placings are German
// ordinals. The English words find none of it.
TEST(ClassifyResults, ReadsTheNotesAndAgeCellsInThePageLanguage) {
  const TextLines rows = {
      Row("1", "Anna M\xC3\x9CLLER10 Teilnahmen", "JW1051.20% alterskorrigierte Leistung",
          "20:02Neue PB!"),
      Row("2", "Bernd KOCH1 Teilnahme", "VM40-4481.34% alterskorrigierte Leistung",
          "23:11Erstteilnahme!"),
      Row("3", "Carla BRAUN3 Teilnahmen", "", ""),
  };
  Context german = EventContext();
  std::string message;
  ASSERT_TRUE(ClassifyResults(rows, Event(), LanguageOfCode("de"), german, message));
  EXPECT_EQ(german["pb"]["list"][0]["name"], "Anna M\xC3\x9CLLER");
  EXPECT_EQ(german["first_timer"]["list"][0]["name"], "Bernd KOCH");
  // The milestone of 10 depends on the junior category, and Anna's JW10 is recognised only when
  // the German words at the end of the age cell are.
  EXPECT_EQ(german["milestones"]["10"]["list"][0]["name"], "Anna M\xC3\x9CLLER");
  EXPECT_EQ(Statistics(german), "palindrome=20:02 age_grade=81.34% placing_parkruns=3.");

  Context english = EventContext();
  // Read as English, the same rows keep what needs no page words: the palindrome from the time,
  // and Carla's run count, which is found even with Teilnahmen behind it. The age grade, the notes
  // and the junior milestone are lost.
  ASSERT_TRUE(ClassifyResults(rows, Event(), English(), english, message));
  for (const char* member : {"pb", "first_timer", "milestones"}) {
    EXPECT_FALSE(english.contains(member)) << member;
  }
  EXPECT_EQ(Statistics(english), "palindrome=20:02 placing_parkruns=3rd");
}

// The first finishers of each gender word: "Male: A (16:28), B (16:46) |
// Female: ...".
std::string FirstFinishers(const Context& context) {
  if (!context.contains("first_finishers")) {
    return "(none)";
  }
  const Context& table = context["first_finishers"];
  // count is the number of gender groups, not of finishers.
  EXPECT_EQ(table["count"], table["list"].size());
  EXPECT_EQ(table["ready?"], true);
  std::string text;
  for (const auto& group : table["list"]) {
    text += (text.empty() ? "" : " | ") + group["gender"].get<std::string>() + ":";
    for (const auto& entry : group["list"]) {
      text +=
          " " + entry["name"].get<std::string>() + " (" + entry["value"].get<std::string>() + ")";
    }
  }
  return text;
}

TEST(ClassifyResults, ListsTheFirstThreeOfEachGenderByPosition) {
  // A group closes at three: Fay, fourth in Female, is dropped, and so is Eve at 12 in the second
  // case. There the rows sort to positions 4, 4, 7, 9 and 12, with Bob before Dan because his row
  // comes first. The gender cell runs the word into a number, as in Female12, or spreads both over
  // lines, so the word ends before the number and the spaces around it. A cell of 29 has no word,
  // 3 parkruns has no name and 16:75 is no time.
  const struct {
    const char* name;
    TextLines rows;
    const char* first_finishers;
  } cases[] = {
      {"groups in the order of their first finisher",
       {GenderRow("1", "Ann SMITH3 parkruns", "Female12", "16:28"),
        GenderRow("2", "Bob LEE3 parkruns", "Male40", "16:46"),
        GenderRow("3", "Cat KING3 parkruns", "Female13", "16:47"),
        GenderRow("4", "Dan NG3 parkruns", "Male41", "17:00"),
        GenderRow("5", "Eve LOW3 parkruns", "Female14", "17:05"),
        GenderRow("6", "Fay MOSS3 parkruns", "Female15", "17:10"),
        GenderRow("7", "Gus PARK3 parkruns", "Male42", "1:02:03")},
       "Female: Ann SMITH (16:28) Cat KING (16:47) Eve LOW (17:05) | "
       "Male: Bob LEE (16:46) Dan NG (17:00) Gus PARK (1:02:03)"},
      {"by position, not by row; equal positions keep their rows' order",
       {GenderRow("9", "Ann SMITH3 parkruns", "Male", "20:00"),
        GenderRow("4", "Bob LEE3 parkruns", "Male", "19:00"),
        GenderRow("7", "Cat KING3 parkruns", "Female", "19:30"),
        GenderRow("4", "Dan NG3 parkruns", "Male", "19:01"),
        GenderRow("12", "Eve LOW3 parkruns", "Male", "21:00")},
       "Male: Bob LEE (19:00) Dan NG (19:01) Ann SMITH (20:00) | Female: Cat KING (19:30)"},
      {"the word as a browser shows it, in any language",
       {GenderRow("1", "Ann SMITH3 parkruns", "\n   M\xC3\xA4nnlich\n  1/46\n", "16:28"),
        GenderRow("2", "Bob LEE3 parkruns", "Weiblich 1/40", "16:46")},
       "M\xC3\xA4nnlich: Ann SMITH (16:28) | Weiblich: Bob LEE (16:46)"},
      {"rows without a gender word, a name or a time are left out",
       {GenderRow("1", "Unknown", "", ""), GenderRow("2", "Ann SMITH3 parkruns", "  ", "16:28"),
        GenderRow("3", "Bob LEE3 parkruns", "29", "16:29"),
        GenderRow("4", "3 parkruns", "Male", "16:30"),
        GenderRow("5", "Cat KING3 parkruns", "Female", ""),
        GenderRow("6", "Dan NG3 parkruns", "Male", "16:75"),
        GenderRow("7", "Eve LOW3 parkruns", "Female", "18:00")},
       "Female: Eve LOW (18:00)"},
      {"a gender cell a browser shows as blank joins no group",
       {GenderRow("1", "Nic TATE48 parkruns", "&nbsp;", "28:39"),
        GenderRow("2", "Ann SMITH3 parkruns", "\xC2\xA0", "28:40"),
        GenderRow("3", "Bob LEE3 parkruns", "Male", "28:41")},
       "Male: Bob LEE (28:41)"},
      {"no row left", {GenderRow("1", "Ann SMITH3 parkruns", "", "16:28")}, "(none)"},
  };
  for (const auto& c : cases) {
    Context context = EventContext();
    std::string message;
    ASSERT_TRUE(ClassifyResults(c.rows, Event(), English(), context, message)) << c.name;
    EXPECT_EQ(FirstFinishers(context), c.first_finishers) << c.name;
  }
}

// A results row with every cell that is read.
std::string FullRow(const std::string& position, const std::string& parkrunner,
                    const std::string& gender, const std::string& age, const std::string& club,
                    const std::string& time) {
  return position + "\t" + parkrunner + "\t" + gender + "\t" + age + "\t" + club + "\t" + time;
}

TEST(ClassifyResults, TellsTheFirstFinishersVisitorsClubsAndJuniors) {
  // Ann is a first timer with a single run and so no visitor. The spaces around the first Low Fell
  // RC must go for it to be counted together with the second.
  const TextLines rows = {
      kHeading,
      FullRow("1", "James PAYNE242 parkruns", "Male", "SM30-3470.00% age grade", " Low Fell RC ",
              "16:28First Timer!"),
      FullRow("2", "Ann SMITH1 parkrun", "Female", "JW1060.00% age grade", "&nbsp;",
              "17:00First Timer!"),
      FullRow("3", "Bob LEE12 parkruns", "Male", "JM1160.00% age grade", "Tri &amp; Run",
              "17:30New PB!"),
      FullRow("4", "Cat KING7 parkruns", "Female", "VW4060.00% age grade", "Tri &amp; Run",
              "18:00First Timer!"),
      FullRow("5", "Dan NG30 parkruns", "Male", "VM4060.00% age grade", "Low Fell RC", "18:30"),
      FullRow("6", "Eve LOW2 parkruns", "Female", "VW4560.00% age grade", "Harriers", "19:00"),
  };
  Context context = EventContext();
  std::string message;
  ASSERT_TRUE(ClassifyResults(rows, Event(), English(), context, message)) << message;

  const Context& james = context["first_finishers"]["list"][0]["list"][0];
  // The members with a question mark are booleans stored even when false, and runs stays a string
  // beside its ordinal.
  EXPECT_EQ(james.dump(),
            R"({"name":"James PAYNE","value":"16:28","club":"Low Fell RC","club?":true,)"
            R"("runs":"242","runs_ordinal":"242nd","pb?":false,"first_timer?":true})");
  const Context& bob = context["first_finishers"]["list"][0]["list"][1];
  EXPECT_EQ(bob["pb?"], true);
  EXPECT_EQ(bob["first_timer?"], false);
  EXPECT_EQ(context["first_finishers"]["list"][1]["list"][0]["club?"], false);

  // First timers with more than one parkrun, in finishing order.
  EXPECT_EQ(context["visitors"].dump(),
            R"({"list":[{"name":"James PAYNE","value":"242"},{"name":"Cat KING","value":"7"}],)"
            R"("count":2,"ready?":true,"parkruns":249})");
  // Ties in the order of first appearance; a blank cell is no club.
  EXPECT_EQ(context["clubs"].dump(),
            R"({"list":[{"name":"Low Fell RC","value":"2"},{"name":"Tri &amp; Run","value":"2"},)"
            R"({"name":"Harriers","value":"1"}],"count":3,"ready?":true})");
  EXPECT_EQ(context["juniors"].dump(), R"({"count":2,"ready?":true})");

  // One finisher with a single run, no club and no age cell: the three tables must be absent
  // rather than present with a count of 0.
  Context none = EventContext();
  ASSERT_TRUE(ClassifyResults({Row("1", "Ann SMITH1 parkrun", "", "17:00First Timer!")}, Event(),
                              English(), none, message));
  for (const char* member : {"visitors", "clubs", "juniors"}) {
    EXPECT_FALSE(none.contains(member)) << member;
  }
}

TEST(ClassifyResults, CelebratesTheMilestonesOfItsKindOfEvent) {
  // The ages are all junior categories, so the milestone of 10, which needs one, can appear. 50 is
  // celebrated at both kinds of event, 11 and 21 at junior events alone, 10 and 25 at the others;
  // a count from the wrong scheme does not fall into the other table either.
  const TextLines rows = {
      kHeading,
      Row("1", "Ann SMITH11 parkruns", "JW1060.00% age grade", "20:00"),
      Row("2", "Bob LEE21 parkruns", "JM1160.00% age grade", "20:10"),
      Row("3", "Cat KING10 parkruns", "JW1060.00% age grade", "20:20"),
      Row("4", "Dan NG25 parkruns", "JM1160.00% age grade", "20:30"),
      Row("5", "Eve LOW50 parkruns", "JW1160.00% age grade", "20:40"),
  };
  // The event name chooses the scheme: capitals and a trailing space still match, whereas
  // "Riversidejunior parkrun" does not, as junior must be a word of its own.
  const struct {
    const char* event_name;
    const char* tables;
  } cases[] = {
      {"Riverside junior parkrun", "11 21 50"},
      {"Riverside Junior Parkrun ", "11 21 50"},
      {"Riverside parkrun", "10 25 50"},
      {"Riversidejunior parkrun", "10 25 50"},
  };
  for (const auto& c : cases) {
    EventDetails details = Event();
    details.event_name = c.event_name;
    Context context = EventContext();
    std::string message;
    ASSERT_TRUE(ClassifyResults(rows, details, English(), context, message)) << c.event_name;
    std::string tables;
    for (const auto& [table, value] : context["milestones"].items()) {
      // count, official? and ready? share the object with the tables and are skipped, which leaves
      // the table names in the order of the rows that brought them.
      if (value.is_object()) {
        tables += (tables.empty() ? "" : " ") + table;
      }
    }
    EXPECT_EQ(tables, c.tables) << c.event_name;
  }
}

}  // namespace
}  // namespace quorvel
