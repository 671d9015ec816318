#include "report/locale_forms.h"

#include <unicode/datefmt.h>
#include <unicode/locid.h>
#include <unicode/numfmt.h>
#include <unicode/rbnf.h>
#include <unicode/timezone.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

namespace quorvel {
namespace {

namespace chrono = std::chrono;

// The first whole year of the Gregorian calendar. ICU writes earlier days in
// the Julian calendar, whose dates are not those of the page.
constexpr chrono::year kFirstGregorianYear{1583};

std::string Utf8(const icu::UnicodeString& text) {
  std::string out;
  text.toUTF8String(out);
  return out;
}

// The ordinal and the plain number formats of one locale, made once for the
// page's locale: every placing of a page uses them.
struct NumberForms {
  std::string locale;
  std::unique_ptr<icu::RuleBasedNumberFormat> ordinal;
  std::unique_ptr<icu::NumberFormat> plain;

  bool Use(std::string_view tag) {
    if (ordinal && plain && locale == tag) {
      return true;
    }
    locale = std::string(tag);
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale icu_locale = icu::Locale::forLanguageTag(locale, status);
    if (U_FAILURE(status)) {
      ordinal.reset();
      plain.reset();
      return false;
    }
    ordinal = std::make_unique<icu::RuleBasedNumberFormat>(icu::URBNF_ORDINAL, icu_locale, status);
    plain.reset(icu::NumberFormat::createInstance(icu_locale, status));
    if (U_FAILURE(status) || !plain) {
      ordinal.reset();
      plain.reset();
      return false;
    }
    return true;
  }
};

// A reading of the three numbers of a date text.
enum class Order { kDayMonthYear, kMonthDayYear, kYearMonthDay };

// A number of the date text: its value and its count of digits.
struct Field {
  int value = 0;
  std::size_t digits = 0;
};

std::optional<int> DayOrMonth(const Field& field) {
  if (field.digits < 1 || field.digits > 2) {
    return std::nullopt;
  }
  return field.value;
}

std::optional<int> Year(const Field& field) {
  if (field.digits == 4) {
    return field.value;
  }
  if (field.digits == 2) {
    return 2000 + field.value;
  }
  return std::nullopt;
}

// `text` without the Unicode white space (U+00A0, U+202F, ...) at its ends.
std::string_view TrimUnicodeSpace(std::string_view text) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  const auto length = static_cast<int32_t>(text.size());
  int32_t start = 0;
  while (start < length) {
    int32_t next = start;
    UChar32 c = 0;
    U8_NEXT(bytes, next, length, c);
    if (c < 0 || !u_isUWhiteSpace(c)) {
      break;
    }
    start = next;
  }
  int32_t end = length;
  while (end > start) {
    int32_t previous = end;
    UChar32 c = 0;
    U8_PREV(bytes, start, previous, c);
    if (c < 0 || !u_isUWhiteSpace(c)) {
      break;
    }
    end = previous;
  }
  return text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start));
}

// The three numbers of `text`, or nothing when it is not three runs of
// digits separated by "/", "." or "-".
std::optional<std::array<Field, 3>> Fields(std::string_view text) {
  text = TrimUnicodeSpace(text);
  if (text.empty()) {
    return std::nullopt;
  }
  std::array<Field, 3> fields;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) {
      if (text.empty() || std::string_view("/.-").find(text.front()) == std::string_view::npos) {
        return std::nullopt;
      }
      text.remove_prefix(1);
    }
    const std::size_t digits = std::min(text.find_first_not_of("0123456789"), text.size());
    if (digits == 0 || digits > 4) {
      return std::nullopt;
    }
    std::from_chars(text.data(), text.data() + digits, fields[i].value);
    fields[i].digits = digits;
    text.remove_prefix(digits);
  }
  if (!text.empty()) {
    return std::nullopt;
  }
  return fields;
}

std::optional<chrono::year_month_day> Reading(const std::array<Field, 3>& fields, Order order) {
  std::optional<int> year;
  std::optional<int> month;
  std::optional<int> day;
  switch (order) {
    case Order::kDayMonthYear:
      day = DayOrMonth(fields[0]);
      month = DayOrMonth(fields[1]);
      year = Year(fields[2]);
      break;
    case Order::kMonthDayYear:
      month = DayOrMonth(fields[0]);
      day = DayOrMonth(fields[1]);
      year = Year(fields[2]);
      break;
    case Order::kYearMonthDay:
      year = Year(fields[0]);
      month = DayOrMonth(fields[1]);
      day = DayOrMonth(fields[2]);
      break;
  }
  if (!year || !month || !day) {
    return std::nullopt;
  }
  const chrono::year_month_day date{chrono::year(*year), chrono::month(*month), chrono::day(*day)};
  if (!date.ok() || date.year() < kFirstGregorianYear) {
    return std::nullopt;
  }
  return date;
}

bool OnSaturday(const chrono::year_month_day& date) {
  return chrono::weekday(chrono::sys_days(date)) == chrono::Saturday;
}

bool SpecialEventDay(const chrono::year_month_day& date) {
  return (date.month() == chrono::December && date.day() == chrono::day(25)) ||
         (date.month() == chrono::January && date.day() == chrono::day(1));
}

}  // namespace

std::string PlacingOrdinal(std::string_view position, const PageLanguage& language) {
  std::string text(position);
  if (language.placing == PlacingForm::kBareNumber) {
    return text;
  }
  std::string_view digits = position;
  if (!digits.empty() && digits.front() == '+') {
    digits.remove_prefix(1);
  }
  std::int32_t value = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (error != std::errc() || end != digits.data() + digits.size()) {
    return text;
  }
  thread_local NumberForms forms;
  if (!forms.Use(language.locale)) {
    return text;
  }
  // The mark is what the ordinal adds to the plain number (of the number
  // without its sign, so that the text's own sign and digits stay).
  const std::int64_t magnitude = value < 0 ? -std::int64_t{value} : std::int64_t{value};
  icu::UnicodeString ordinal;
  icu::UnicodeString plain;
  forms.ordinal->format(static_cast<int64_t>(magnitude), ordinal);
  forms.plain->format(static_cast<int64_t>(magnitude), plain);
  if (!ordinal.startsWith(plain)) {
    forms.ordinal->format(static_cast<int64_t>(value), ordinal.remove());
    return Utf8(ordinal);
  }
  return text + Utf8(ordinal.tempSubString(plain.length()));
}

std::optional<chrono::year_month_day> ReadEventDate(std::string_view text, bool month_first) {
  const auto fields = Fields(text);
  if (!fields) {
    return std::nullopt;
  }
  // The readings in the site's order of preference.
  const std::array<Order, 3> orders =
      month_first ? std::array{Order::kMonthDayYear, Order::kDayMonthYear, Order::kYearMonthDay}
                  : std::array{Order::kDayMonthYear, Order::kMonthDayYear, Order::kYearMonthDay};
  std::vector<chrono::year_month_day> candidates;
  for (const Order order : orders) {
    if (const auto date = Reading(*fields, order)) {
      candidates.push_back(*date);
    }
  }
  if (candidates.empty()) {
    return std::nullopt;
  }
  for (const auto& date : candidates) {
    if (OnSaturday(date)) {
      return date;
    }
  }
  for (const auto& date : candidates) {
    if (SpecialEventDay(date)) {
      return date;
    }
  }
  return candidates.front();
}

std::string IsoDate(chrono::year_month_day date) {
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(date.year()),
                static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()));
  return text;
}

std::string LongDate(chrono::year_month_day date, std::string_view locale) {
  if (!date.ok() || date.year() < kFirstGregorianYear) {
    return {};
  }
  UErrorCode status = U_ZERO_ERROR;
  icu::Locale icu_locale = icu::Locale::forLanguageTag(locale, status);
  if (U_FAILURE(status)) {
    return {};
  }
  // Midnight at the start of the day in UTC, formatted in UTC: the same day
  // wherever the program runs. The formatter's calendar takes the zone that
  // its locale names; without one it would take the process's default zone,
  // and reading that loads the host's zone and ICU's whole zone table.
  icu_locale.setKeywordValue("timezone", "GMT", status);
  if (U_FAILURE(status)) {
    return {};
  }
  std::unique_ptr<icu::DateFormat> format(
      icu::DateFormat::createDateInstance(icu::DateFormat::kFull, icu_locale));
  if (!format) {
    return {};
  }
  format->setTimeZone(*icu::TimeZone::getGMT());
  const auto days = chrono::sys_days(date).time_since_epoch().count();
  icu::UnicodeString text;
  format->format(static_cast<UDate>(days) * U_MILLIS_PER_DAY, text);
  return Utf8(text);
}

}  // namespace quorvel
