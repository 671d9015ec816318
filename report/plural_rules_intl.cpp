#include <emscripten.h>

#include <array>
#include <cstdlib>
#include <memory>

#include "report/plural_rules.h"

namespace quorvel {
namespace {

constexpr char kOther[] = "other";

// The categories in the order the contract gives them.
constexpr std::array<std::string_view, 6> kCategories = {"zero", "one",  "two",
                                                         "few",  "many", kOther};

// clang-format off
// The cardinal category of `count` in `locale` when `count` is not negative,
// else every category the locale's rules use, separated by spaces; as UTF-8
// in memory of malloc, which the caller frees; null when Intl has no rules.
// The rules of the last locale are kept: a page's counts all use one.
EM_JS(char*, IntlPluralCategories, (double count, const char* locale), {
  try {
    var tag = UTF8ToString(locale);
    var kept = Module["quorvelPluralRules"];
    if (!kept || kept.tag !== tag) {
      kept = Module["quorvelPluralRules"] = {tag: tag, rules: new Intl.PluralRules(tag)};
    }
    var text = count >= 0 ? kept.rules.select(count)
                          : kept.rules.resolvedOptions().pluralCategories.join(" ");
    var size = lengthBytesUTF8(text) + 1;
    var out = _malloc(size);
    stringToUTF8(text, out, size);
    return out;
  } catch (error) {
    return 0;
  }
});
// clang-format on

// What IntlPluralCategories answers; empty when Intl has no rules.
std::string Answer(double count, std::string_view locale) {
  const std::string tag(locale);
  char* text = IntlPluralCategories(count, tag.c_str());
  const std::unique_ptr<char, decltype(&std::free)> owner(text, &std::free);
  return text == nullptr ? std::string() : std::string(text);
}

}  // namespace

std::string PluralCategory(std::int64_t count, std::string_view locale) {
  // A count below zero asks for the list: the magnitude's category is the
  // count's (a page's counts are never negative).
  const std::int64_t magnitude = count < 0 ? -count : count;
  std::string category = Answer(static_cast<double>(magnitude), locale);
  return category.empty() ? kOther : category;
}

std::vector<std::string> PluralCategories(std::string_view locale) {
  const std::string found = " " + Answer(-1, locale) + " ";
  std::vector<std::string> categories;
  for (const std::string_view category : kCategories) {
    if (category == kOther || found.find(" " + std::string(category) + " ") != std::string::npos) {
      categories.emplace_back(category);
    }
  }
  return categories;
}

}  // namespace quorvel
