#include "report/milestones.h"

#include <gtest/gtest.h>

#include <string>

namespace quorvel {
namespace {

TEST(AddMilestone, SortsRunCountsIntoTheirTables) {
  struct Case {
    const char* run_count;
    bool junior;
    const char* table;  // "" when the run count is no milestone
  };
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
      continue;
    }
    ASSERT_TRUE(added) << label;
    const Context& milestones = context.at("milestones");
    const bool official = std::string(c.table) != "other";
    EXPECT_EQ(milestones.at("count"), official ? 1 : 0) << label;
    EXPECT_EQ(milestones.at("unofficial"), official ? 0 : 1) << label;
    EXPECT_EQ(milestones.at("ready?"), true) << label;
    EXPECT_EQ(milestones.at(c.table).dump(), R"({"list":[{"name":"Ann SMITH","value":")" +
                                                 std::string(c.run_count) +
                                                 R"("}],"count":1,"ready?":true})")
        << label;
  }
}

TEST(AddMilestone, KeepsRowOrderAndMovesUpdatedCountersLast) {
  Context context = Context::object();
  ASSERT_TRUE(AddMilestone(context, "Ann", "150", false));
  EXPECT_EQ(context.dump(), Context::parse(R"({"milestones":{"count":0,
      "other":{"list":[{"name":"Ann","value":"150"}],"count":1,"ready?":true},
      "unofficial":1,"ready?":true}})")
                                .dump());

  ASSERT_TRUE(AddMilestone(context, "Bob", "50", false));
  ASSERT_TRUE(AddMilestone(context, "Cy", "50", true));
  EXPECT_EQ(context.dump(), Context::parse(R"({"milestones":{
      "other":{"list":[{"name":"Ann","value":"150"}],"count":1,"ready?":true},
      "unofficial":1,
      "50":{"list":[{"name":"Bob","value":"50"},{"name":"Cy","value":"50"}],
            "count":2,"ready?":true},
      "count":2,"ready?":true}})")
                                .dump());
}

}  // namespace
}  // namespace quorvel
