#include "report/plural_rules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quorvel {
namespace {

TEST(PluralCategory, FollowsEachLanguagesRules) {
  const std::int64_t counts[] = {0, 1, 2, 5, 22};
  const struct {
    const char* locale;
    const char* categories[5];  // of the counts above
  } rows[] = {
      {"en-GB", {"other", "one", "other", "other", "other"}},
      {"de-DE", {"other", "one", "other", "other", "other"}},
      // French counts 0 with 1.
      {"fr-FR", {"one", "one", "other", "other", "other"}},
      // Polish: 2-4 and 22-24 are few, 5-21 and 0 many.
      {"pl-PL", {"many", "one", "few", "many", "few"}},
      {"ja-JP", {"other", "other", "other", "other", "other"}},
  };
  for (const auto& row : rows) {
    for (std::size_t i = 0; i < std::size(counts); ++i) {
      EXPECT_EQ(PluralCategory(counts[i], row.locale), row.categories[i])
          << row.locale << ' ' << counts[i];
    }
  }
  EXPECT_EQ(PluralCategory(112, "pl-PL"), "many");
  EXPECT_EQ(PluralCategory(1000000, "fr-FR"), "many");
}

TEST(PluralCategories, ListsTheCategoriesOfTheRulesInOrder) {
  using Categories = std::vector<std::string>;
  EXPECT_EQ(PluralCategories("en-GB"), (Categories{"one", "other"}));
  EXPECT_EQ(PluralCategories("pl-PL"), (Categories{"one", "few", "many", "other"}));
  EXPECT_EQ(PluralCategories("fr-FR"), (Categories{"one", "many", "other"}));
  EXPECT_EQ(PluralCategories("ja-JP"), (Categories{"other"}));
}

TEST(PluralCategory, AnUnreadableLocaleHasOnlyOther) {
  EXPECT_EQ(PluralCategory(1, "not a locale!"), "other");
  EXPECT_EQ(PluralCategories("not a locale!"), (std::vector<std::string>{"other"}));
}

}  // namespace
}  // namespace quorvel
