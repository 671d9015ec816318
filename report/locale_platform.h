// What the locale forms take from the platform: ICU natively
// (locale_forms_icu.cpp), the browser's Intl in WebAssembly
// (locale_forms_intl.cpp). Only report/locale_forms.cpp uses it.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

namespace quorvel::locale_platform {

// True when `code` is a white space character of Unicode (White_Space).
bool IsUnicodeWhiteSpace(char32_t code);

// `value` as a plain number and as an ordinal in `locale` (a language tag
// such as "en-GB"), e.g. "1,001" and "1,001st". False, with both left as
// they were, when the platform cannot format numbers in that locale.
bool FormatWholeNumber(std::int64_t value, std::string_view locale, std::string& plain,
                       std::string& ordinal);

// The full date of `date` (from 1583 on) in `locale`, formatted at the
// start of the day in UTC: "Saturday, 7 December 2024". Empty when the
// platform cannot format it.
std::string FullDate(std::chrono::year_month_day date, std::string_view locale);

// The ordinal mark that ICU writes after the numbers of one plural category
// ("one", "two", "few", "other", ...) of ordinals in one language (a code such
// as "en"), whatever the country.
struct OrdinalMark {
  const char* language;
  const char* category;
  const char* mark;
};

// The marks of every language table's language, generated from ICU when
// building for a platform that knows the categories but not the marks; the
// last entry holds null pointers.
extern const OrdinalMark kOrdinalMarks[];

}  // namespace quorvel::locale_platform
