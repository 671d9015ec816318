/*
 * Pins down how AddMilestone sorts a runner's run count into the milestone tables of a Context,
 * and how SortUnofficialMilestones then orders the unofficial ones. The tests start from an empty
 * object and hand the same context from call to call, because the tables and counters build up
 * inside its "milestones" entry. That entry appears with the first milestone; a run count that is
 * none leaves the context untouched. Sorting is a separate step, done once the rows are in.
 */
#include "report/milestones.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>

namespace quorvel {
namespace {

TEST(AddMilestone, SortsRunCountsIntoTheirTables) {
  struct Case {
    const char* run_count;
    bool junior;
    const char* table;  // "" when the run count is no milestone
  };
  // 10 is a milestone for a junior and nothing for others, while 25 counts for both. Multiples of
  // 50 without a table of their own, such as 150 or 1050, go to "other"; near misses such as 49
  // and 51 go nowhere.
  const Case cases[] = {
      {"10", true, "10"},      {"10", false, ""},        {"25", false, "25"},
      {"25", true, "25"},      {"50", false, "50"},      {"100", true, "100"},
      {"250", false, "250"},   {"500", true, "500"},     {"150", false, "other"},
      {"200", true, "other"},  {"300", false, "other"},  {"350", false, "other"},
      {"450", false, "other"}, {"1000", false, "other"}, {"1050", true, "other"},
      {"5", false, ""},        {"11", true, ""},         {"49", false, ""},
      {"51", false, ""},       {"99", false, ""},        {"101", false, ""},
      {"249", false, ""},      {"251", false, ""},       {"", true, ""},
  };
  for (const auto& c : cases) {
    const std::string label = std::string(c.run_count) + (c.junior ? " junior" : "");
    Context context = Context::object();
    const bool added = AddMilestone(context, "Ann SMITH", c.run_count, c.junior);
    if (std::string(c.table).empty()) {
      EXPECT_FALSE(added) << label;
      EXPECT_EQ(context.dump(), "{}") << label;
      // Without a milestone there is no "milestones" entry, and the at() calls below would throw.
      continue;
    }
    ASSERT_TRUE(added) << label;
    const Context& milestones = context.at("milestones");
    const bool official = std::string(c.table) != "other";
    // The two counters divide the milestones between them: 50 gives count 1 and unofficial 0, 150
    // gives count 0 and unofficial 1.
    EXPECT_EQ(milestones.at("count"), official ? 1 : 0) << label;
    EXPECT_EQ(milestones.at("unofficial"), official ? 0 : 1) << label;
    EXPECT_EQ(milestones.at("ready?"), true) << label;
    // Compared as text, so the order of the keys is part of the check, and the value must stay a
    // string.
    EXPECT_EQ(milestones.at(c.table).dump(), R"({"list":[{"name":"Ann SMITH","value":")" +
                                                 std::string(c.run_count) +
                                                 R"("}],"count":1,"ready?":true})")
        << label;
  }
}

TEST(AddMilestone, KeepsRowOrderAndMovesUpdatedCountersLast) {
  Context context = Context::object();
  ASSERT_TRUE(AddMilestone(context, "Ann", "150", false));
  // Parsing and dumping the expected text drops its line breaks and indents but keeps the order of
  // its keys.
  EXPECT_EQ(context.dump(), Context::parse(R"({"milestones":{"count":0,
      "other":{"list":[{"name":"Ann","value":"150"}],"count":1,"ready?":true},
      "unofficial":1,"ready?":true}})")
                                .dump());

  // Both 50s share one table in call order, and count goes from 0 to 2. It is written anew behind
  // "50", as is "ready?", while "unofficial", which these calls do not change, keeps its place.
  ASSERT_TRUE(AddMilestone(context, "Bob", "50", false));
  ASSERT_TRUE(AddMilestone(context, "Cy", "50", true));
  EXPECT_EQ(context.dump(), Context::parse(R"({"milestones":{
      "other":{"list":[{"name":"Ann","value":"150"}],"count":1,"ready?":true},
      "unofficial":1,
      "50":{"list":[{"name":"Bob","value":"50"},{"name":"Cy","value":"50"}],
            "count":2,"ready?":true},
      "count":2,"official?":true,"ready?":true}})")
                                .dump());
}

// 11 and 21 are official in this set, and 500 drops to "other" although the default set gives it a
// table. The junior flag is true throughout, so it is the set that turns 10 away.
TEST(AddMilestone, JuniorEventsCelebrateTheJuniorMilestones) {
  const struct {
    const char* run_count;
    const char* table;
  } cases[] = {
      {"11", "11"}, {"21", "21"}, {"50", "50"},     {"100", "100"},   {"250", "250"},
      {"10", ""},   {"25", ""},   {"500", "other"}, {"150", "other"}, {"20", ""},
  };
  for (const auto& c : cases) {
    Context context = Context::object();
    const bool added =
        AddMilestone(context, "Ann SMITH", c.run_count, true, MilestoneSet::kJuniorParkrun);
    EXPECT_EQ(added, *c.table != '\0') << c.run_count;
    if (added) {
      EXPECT_TRUE(context["milestones"].contains(c.table)) << c.run_count;
      EXPECT_EQ(context["milestones"].contains("official?"), std::string(c.table) != "other")
          << c.run_count;
    }
  }
}

TEST(SortUnofficialMilestones, OrdersByRunCountThenFinishingOrder) {
  Context context = Context::object();
  for (const auto& [name, runs] : std::initializer_list<std::pair<const char*, const char*>>{
           {"Ann", "1050"}, {"Bob", "150"}, {"Cat", "300"}, {"Dan", "150"}, {"Eve", "1000"}}) {
    AddMilestone(context, name, runs, false);
  }
  // The run counts are strings but must be ordered as numbers: as text, 1000 and 1050 would come
  // before 150. Bob and Dan tie at 150 and keep the order in which they were added.
  SortUnofficialMilestones(context);
  std::string order;
  for (const auto& entry : context["milestones"]["other"]["list"]) {
    order += entry["name"].get<std::string>() + "=" + entry["value"].get<std::string>() + " ";
  }
  EXPECT_EQ(order, "Bob=150 Dan=150 Cat=300 Eve=1000 Ann=1050 ");
  // Only unofficial ones: no "official?", so no "celebrated milestones" sentence.
  EXPECT_FALSE(context["milestones"].contains("official?"));
  EXPECT_EQ(context["milestones"]["count"], 0);
}

}  // namespace
}  // namespace quorvel
