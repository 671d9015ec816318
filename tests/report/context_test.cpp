/*
 * Checks how a context is filled and reshaped: event details become members, names and values
 * gather in tables with a list, a count and ready?, and a table's list is dealt into columns. The
 * tests start from a small context, call one or two of the functions and compare the compact JSON
 * text. Member order is part of the result, because an updated member moves to the end of its
 * object.
 */
#include "report/context.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace quorvel {
namespace {

// The compact JSON text of `json`, which shows member order and value kinds.
std::string Json(const char* json) { return Context::parse(json).dump(); }

// The member names of `object`, in order, joined by spaces.
std::string Members(const Context& object) {
  std::string members;
  for (const auto& [key, value] : object.items()) {
    members += (members.empty() ? "" : " ") + key;
  }
  return members;
}

// The names of the entries of `list`, joined by spaces.
std::string Names(const Context& list) {
  std::string names;
  for (const auto& entry : list) {
    names += (names.empty() ? "" : " ") + entry["name"].get<std::string>();
  }
  return names;
}

// The details of a whole page, and of pages without some of them, in the
// members and order templates and --debug have always seen.
TEST(AddEventDetails, StoresTheDetailsInOrder) {
  const std::string heading =
      "<h1>Lake Riverside parkrun</h1>\n"
      "<h3><span class=\"format-date\">16/08/2025</span><span>#123</span></h3>\n";
  // Several details are cut before they are stored: the place name stops at the comma, the home
  // address loses ?p=1 and the short name loses its last word. The e-mail keeps its subject part.
  const std::string page =
      "<meta name=\"geo.placename\" content=\"Lake Park, Riverside\">\n"
      "<link rel='shortlink' href='https://www.parkrun.org.uk/lakeriverside/?p=1' />\n" +
      heading + "<a href=\"mailto:lakeriverside@parkrun.com?subject=Hi\">mail</a>\n";
  const std::string home = "https://www.parkrun.org.uk/lakeriverside/";
  const std::string wiki = std::string(kWikiBaseUrl) + "/index.php/";
  const Context whole = {
      {"event_name", "Lake Riverside parkrun"},
      {"date", "16/08/2025"},
      {"event_number", "123"},
      {"event_short_name", "Lake Riverside"},
      {"place_name", "Lake Park"},
      {"link",
       {{"home", home},
        {"results", home + "results/123/"},
        {"latest_results", home + "results/"},
        {"history", home + "results/eventhistory/"},
        {"search", home + "results/search/"},
        {"age_category_records", home + "results/agecategoryrecords/"},
        {"roster", home + "futureroster/"},
        {"course", home + "course/"},
        {"wiki", wiki + "Lake_Riverside_parkrun"},
        {"new_run_club", wiki + "New_Run_Club_Members#Lake_Riverside_parkrun"},
        {"new_volunteer_club", wiki + "New_Volunteer_Club_Members#Lake_Riverside_parkrun"},
        {"ready?", true}}},
      {"email", "lakeriverside@parkrun.com?subject=Hi"},
  };
  // A page without a heading gives no link member at all, while a heading without a short link
  // gives one that holds just ready? as false. The place name falls back to parkrun in the cases
  // without a geo.placename tag.
  const struct {
    const char* name;
    std::string page;
    Context context;
  } cases[] = {
      {"every detail", page, whole},
      {"no short link, no e-mail",
       heading,
       {{"event_name", "Lake Riverside parkrun"},
        {"date", "16/08/2025"},
        {"event_number", "123"},
        {"event_short_name", "Lake Riverside"},
        {"place_name", "parkrun"},
        {"link", {{"ready?", false}}}}},
      {"no heading: place name and e-mail only",
       "<p>x</p><a href=\"mailto:a@b.c\">",
       {{"place_name", "parkrun"}, {"email", "a@b.c"}}},
      {"nothing", "", {{"place_name", "parkrun"}}},
  };
  for (const auto& c : cases) {
    EventDetails details;
    std::string message;
    ExtractEventDetails(c.page, details, message);
    Context context = Context::object();
    AddEventDetails(context, details);
    // Text is compared rather than values, so that a change of member order fails too.
    EXPECT_EQ(context.dump(1), c.context.dump(1)) << c.name;
  }
}

TEST(StoreMember, MovesAnUpdatedMemberToTheEnd) {
  // count starts in front of list and must end behind it, since an update gives up the old place.
  Context object = Context::parse(R"({"count":1,"list":[]})");
  StoreMember(object, "count", 2);
  StoreMember(object, "ready?", true);
  EXPECT_EQ(object.dump(), Json(R"({"list":[],"count":2,"ready?":true})"));
}

TEST(AddStat, RefusesAnEmptyStatisticName) {
  Context context = Context::object();
  // The refusal must come before anything is stored, or a stats member would stay behind.
  EXPECT_FALSE(AddStat(context, "Ann SMITH", "", "20:02"));
  EXPECT_EQ(context.dump(), "{}");
}

TEST(AddStat, CountsEveryEntryAndKeepsUpdatedMembersLast) {
  // In the first call the new table lands behind count and ready?. The later calls move those two
  // behind the tables that exist, and the last one adds to palindrome, which keeps its place, so
  // count 3 and ready? close the object. Entries are appended, with Ann before Bob.
  Context context = Context::parse(R"({"event_number":"112"})");
  ASSERT_TRUE(AddStat(context, "Ann", "palindrome", "20:02"));
  EXPECT_EQ(context.dump(), Json(R"({"event_number":"112","stats":{"count":1,"ready?":true,
      "palindrome":{"list":[{"name":"Ann","value":"20:02"}],"count":1,"ready?":true}}})"));

  // One finisher in two statistics counts twice.
  ASSERT_TRUE(AddStat(context, "Bob", "minutes_match_seconds", "44:44"));
  ASSERT_TRUE(AddStat(context, "Bob", "palindrome", "44:44"));
  EXPECT_EQ(context.dump(), Json(R"({"event_number":"112","stats":{
      "palindrome":{"list":[{"name":"Ann","value":"20:02"},{"name":"Bob","value":"44:44"}],
                    "count":2,"ready?":true},
      "minutes_match_seconds":{"list":[{"name":"Bob","value":"44:44"}],"count":1,"ready?":true},
      "count":3,"ready?":true}})"));
}

TEST(AddSummaryEntry, PutsTheNewestEntryFirst) {
  Context context = Context::parse(R"({"event_number":"112"})");
  // Names go in as 4, 9, 17 and must come out as 17, 9, 4, the reverse of the order AddStat keeps.
  for (const char* name : {"4", "9", "17"}) {
    ASSERT_TRUE(AddSummaryEntry(context, "pb", name, "25:00"));
  }
  EXPECT_EQ(context.dump(), Json(R"({"event_number":"112","pb":{"list":[
      {"name":"17","value":"25:00"},{"name":"9","value":"25:00"},{"name":"4","value":"25:00"}],
      "count":3,"ready?":true}})"));
}

TEST(AddSummaryEntries, EqualsAddingEachEntryInTurn) {
  const std::vector<std::pair<std::string, std::string>> entries = {
      {"Ann", "20:00"}, {"Bob", "21:00"}, {"Cy", "22:00"}};
  // The table is either new or already holds Zed, and other members are set before and after it,
  // so a batch that put the table elsewhere than single calls do would show in the dump.
  for (const bool table_exists : {false, true}) {
    Context one_by_one = Context::object();
    Context at_once = Context::object();
    for (Context* context : {&one_by_one, &at_once}) {
      (*context)["event_name"] = "Riverside parkrun";
      if (table_exists) {
        AddSummaryEntry(*context, "pb", "Zed", "19:00");
      }
      (*context)["later"] = 1;
    }
    for (const auto& [name, value] : entries) {
      AddSummaryEntry(one_by_one, "pb", name, value);
    }
    AddSummaryEntries(at_once, "pb", entries);
    // An empty batch must leave no first_timer table, since the other context has none.
    AddSummaryEntries(at_once, "first_timer", {});
    EXPECT_EQ(at_once.dump(), one_by_one.dump()) << table_exists;
  }
}

TEST(AddSummaryList, AddsEveryNameWithAnEmptyValue) {
  Context context = Context::object();
  TextLines none;
  EXPECT_TRUE(AddSummaryList(context, "volunteers", none));
  EXPECT_EQ(context.dump(), "{}");

  TextLines one = {"Ann SMITH"};
  EXPECT_TRUE(AddSummaryList(context, "volunteers", one));
  EXPECT_EQ(context.dump(), Json(R"({"volunteers":{"list":[{"name":"Ann SMITH","value":""}],
      "count":1,"ready?":true}})"));

  // The table holds the shuffled names reversed, since each goes to the front.
  Context many = Context::object();
  TextLines names = {"A", "B", "C", "D", "E", "F", "G"};
  // The call shuffles the caller's names in place, which lets the test compare the table with the
  // order that was used.
  EXPECT_TRUE(AddSummaryList(many, "volunteers", names));
  std::vector<std::string> listed;
  for (const auto& entry : many["volunteers"]["list"]) {
    listed.push_back(entry["name"].get<std::string>());
  }
  std::reverse(listed.begin(), listed.end());
  EXPECT_EQ(listed, names);
  // Sorting shows that the shuffle neither lost nor doubled a name.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (TextLines{"A", "B", "C", "D", "E", "F", "G"}));
  EXPECT_EQ(many["volunteers"]["count"], 7);
}

TEST(AddSummaryList, CanYieldEveryOrder) {
  // 600 shuffles of three names miss one of the six orders with a chance
  // far below 1e-40; a pass that never leaves an item in place yields two.
  std::set<TextLines> orders;
  for (int run = 0; run < 600; ++run) {
    Context context = Context::object();
    TextLines names = {"A", "B", "C"};
    ASSERT_TRUE(AddSummaryList(context, "volunteers", names));
    // After the call names holds the shuffled order, so the set collects the orders seen; the list
    // starts afresh as A, B, C in each run.
    orders.insert(names);
  }
  EXPECT_EQ(orders.size(), 6u);
}

TEST(SplitColumns, DealsEntriesIntoUpToThreeColumns) {
  struct Case {
    int entries;
    const char* col1;
    const char* col2;
    const char* col3;
    const char* members;
  };
  // Up to 5 entries stay in one column, 6 to 8 take two, and 9 and 10 take three. They are dealt
  // in turn, so 7 gives 1 3 5 7 and 2 4 6. A ready flag moves to the end with each entry put into
  // its column: of 10 entries the last three go to col2, col3 and col1, so col1_ready? comes last,
  // while the columns keep the order in which they were made.
  const Case cases[] = {
      {1, "1", nullptr, nullptr, "list count ready? col1 col1_ready?"},
      {5, "1 2 3 4 5", nullptr, nullptr, "list count ready? col1 col1_ready?"},
      {6, "1 3 5", "2 4 6", nullptr, "list count ready? col1 col2 col1_ready? col2_ready?"},
      {7, "1 3 5 7", "2 4 6", nullptr, "list count ready? col1 col2 col2_ready? col1_ready?"},
      {8, "1 3 5 7", "2 4 6 8", nullptr, "list count ready? col1 col2 col1_ready? col2_ready?"},
      {9, "1 4 7", "2 5 8", "3 6 9",
       "list count ready? col1 col2 col3 col1_ready? col2_ready? col3_ready?"},
      {10, "1 4 7 10", "2 5 8", "3 6 9",
       "list count ready? col1 col2 col3 col2_ready? col3_ready? col1_ready?"},
  };
  for (const auto& c : cases) {
    Context context = Context::object();
    // Counting down makes up for the newest entry going first, so the list reads from 1 upwards.
    for (int k = c.entries; k >= 1; --k) {
      AddSummaryEntry(context, "pb", std::to_string(k), "20:00");
    }
    // This is a copy, as the split must leave the full list unchanged beside the columns.
    const Context list_before = context["pb"]["list"];
    SplitColumns(context, "pb");
    const Context& pb = context["pb"];
    EXPECT_EQ(Members(pb), c.members) << c.entries;
    EXPECT_EQ(pb.at("list"), list_before) << c.entries;
    const std::pair<const char*, const char*> columns[] = {
        {"col1", c.col1}, {"col2", c.col2}, {"col3", c.col3}};
    for (const auto& [column, names] : columns) {
      // A null entry marks a column that must not exist, which the comparison of member names has
      // already checked.
      if (names == nullptr) {
        continue;
      }
      EXPECT_EQ(Names(pb.at(column)), names) << c.entries << " " << column;
      EXPECT_EQ(pb.at(std::string(column) + "_ready?"), true) << c.entries << " " << column;
      EXPECT_EQ(pb.at(column).at(0).at("value"), "20:00") << c.entries << " " << column;
    }
  }
}

TEST(SplitColumns, PassesOverAnAbsentTable) {
  Context context = Context::parse(R"({"event_number":"112"})");
  // Looking up the missing table must not create it.
  SplitColumns(context, "pb");
  EXPECT_EQ(context.dump(), Json(R"({"event_number":"112"})"));
}

}  // namespace
}  // namespace quorvel
