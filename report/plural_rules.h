// The plural category of a count in a language, by the CLDR rules: the form
// of a word that a count takes ("1 person", "2 people"; Polish "2 osoby",
// "5 osób").
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel {

// The category of the whole number `count` in `locale` (a language tag such
// as "pl-PL"): "zero", "one", "two", "few", "many" or "other". "other" when
// the locale's rules cannot be had.
std::string PluralCategory(std::int64_t count, std::string_view locale);

// Every category the rules of `locale` use, "other" among them, in the
// order above; only "other" when the rules cannot be had.
std::vector<std::string> PluralCategories(std::string_view locale);

}  // namespace quorvel
