/*
 * Checks the plural categories chosen for a count in a locale, the list of categories a locale
 * uses, and that the language tables agree with that list. The last test ties the parts together:
 * a table's code leads to its locale, the locale to its categories, and these must match the
 * endings of the table's counted phrases.
 */
#include "report/plural_rules.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "extract/page_language.h"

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
  // 112 ends in 2 but also in 12, and Polish keeps 12 to 14 out of "few".
  EXPECT_EQ(PluralCategory(112, "pl-PL"), "many");
  // French uses "many" for whole millions, which is why its list below has three categories.
  EXPECT_EQ(PluralCategory(1000000, "fr-FR"), "many");
}

TEST(PluralCategories, ListsTheCategoriesOfTheRulesInOrder) {
  using Categories = std::vector<std::string>;
  EXPECT_EQ(PluralCategories("en-GB"), (Categories{"one", "other"}));
  EXPECT_EQ(PluralCategories("pl-PL"), (Categories{"one", "few", "many", "other"}));
  EXPECT_EQ(PluralCategories("fr-FR"), (Categories{"one", "many", "other"}));
  EXPECT_EQ(PluralCategories("ja-JP"), (Categories{"other"}));
}

// A count of 1 shows that the fallback is not English, which would give "one".
TEST(PluralCategory, AnUnreadableLocaleHasOnlyOther) {
  EXPECT_EQ(PluralCategory(1, "not a locale!"), "other");
  EXPECT_EQ(PluralCategories("not a locale!"), (std::vector<std::string>{"other"}));
}

// Each counted phrase of a table ("key.one", "key.other", ...) has a form for
// exactly the categories that ICU's rules use in the table's language.
TEST(LanguageTables, EachCountedPhraseHasTheFormsOfItsLanguage) {
  for (const auto& table : LanguageTables()) {
    const std::vector<std::string> categories = PluralCategories(LanguageOfCode(table.code).locale);
    std::map<std::string, std::vector<std::string>> forms;  // of each counted phrase
    for (const auto& phrase : table.phrases) {
      const auto dot = phrase.key.find('.');
      // A key without a dot is a plain phrase and has no forms to check.
      if (dot != std::string_view::npos) {
        // The forms keep the order of the table, and the vectors are compared in order below: a
        // Polish phrase must list one, few, many, other in just that sequence.
        forms[std::string(phrase.key.substr(0, dot))].emplace_back(phrase.key.substr(dot + 1));
      }
    }
    // With no counted phrase found, the loop below would pass without checking anything.
    EXPECT_FALSE(forms.empty()) << table.code;
    for (const auto& [key, given] : forms) {
      EXPECT_EQ(given, categories) << table.code << ' ' << key;
    }
  }
}

}  // namespace
}  // namespace quorvel
