#include <unicode/locid.h>
#include <unicode/plurrule.h>
#include <unicode/strenum.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <array>
#include <map>
#include <memory>

#include "report/icu_data.h"
#include "report/plural_rules.h"

namespace quorvel {
namespace {

constexpr char kOther[] = "other";

// The categories in the order the contract gives them.
constexpr std::array<std::string_view, 6> kCategories = {"zero", "one",  "two",
                                                         "few",  "many", kOther};

// The rules of `locale`, opened once per locale for the run (a page's counts
// all use one); null when ICU has none.
const icu::PluralRules* RulesOf(std::string_view locale) {
  thread_local std::map<std::string, std::unique_ptr<icu::PluralRules>, std::less<>> opened;
  if (const auto found = opened.find(locale); found != opened.end()) {
    return found->second.get();
  }
  UseBuiltInIcuData();
  UErrorCode status = U_ZERO_ERROR;
  const icu::Locale icu_locale = icu::Locale::forLanguageTag(std::string(locale), status);
  std::unique_ptr<icu::PluralRules> rules;
  if (U_SUCCESS(status)) {
    rules.reset(icu::PluralRules::forLocale(icu_locale, UPLURAL_TYPE_CARDINAL, status));
    if (U_FAILURE(status)) {
      rules.reset();
    }
  }
  return opened.emplace(std::string(locale), std::move(rules)).first->second.get();
}

}  // namespace

std::string PluralCategory(std::int64_t count, std::string_view locale) {
  const icu::PluralRules* rules = RulesOf(locale);
  if (rules == nullptr) {
    return kOther;
  }
  // ICU takes a double; the counts of a page are far below 2^53.
  std::string category;
  rules->select(static_cast<double>(count)).toUTF8String(category);
  return category;
}

std::vector<std::string> PluralCategories(std::string_view locale) {
  std::vector<std::string> found;
  if (const icu::PluralRules* rules = RulesOf(locale)) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::StringEnumeration> keywords(rules->getKeywords(status));
    while (U_SUCCESS(status) && keywords) {
      const icu::UnicodeString* keyword = keywords->snext(status);
      if (keyword == nullptr) {
        break;
      }
      std::string text;
      keyword->toUTF8String(text);
      found.push_back(text);
    }
  }
  std::vector<std::string> categories;
  for (const std::string_view category : kCategories) {
    if (category == kOther || std::find(found.begin(), found.end(), category) != found.end()) {
      categories.emplace_back(category);
    }
  }
  return categories;
}

}  // namespace quorvel
