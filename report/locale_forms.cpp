#include "report/locale_forms.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "report/locale_platform.h"

namespace quorvel {
namespace {

namespace chrono = std::chrono;

// The first whole year of the Gregorian calendar. ICU writes earlier days in
// the Julian calendar, whose dates are not those of the page; no platform
// is asked for them.
constexpr chrono::year kFirstGregorianYear{1583};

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

// The code point of the well-formed UTF-8 sequence of `text` that starts at
// `at`, its length going to `length`; nothing for an ill-formed one (an
// overlong form, a surrogate, beyond U+10FFFF, cut short).
std::optional<char32_t> CodePointAt(std::string_view text, std::size_t at, std::size_t& length) {
  const auto lead = static_cast<unsigned char>(text[at]);
  if (lead < 0x80) {
    length = 1;
    return lead;
  }
  char32_t code = 0;
  char32_t least = 0;  // the smallest code point of the sequence's length
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    code = lead & 0x1F;
    least = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    code = lead & 0x0F;
    least = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    code = lead & 0x07;
    least = 0x10000;
  } else {
    return std::nullopt;
  }
  if (text.size() - at < length) {
    return std::nullopt;
  }
  for (std::size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(text[at + i]);
    if ((next & 0xC0) != 0x80) {
      return std::nullopt;
    }
    code = code << 6 | (next & 0x3F);
  }
  if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
    return std::nullopt;
  }
  return code;
}

bool IsSpaceAt(std::string_view text, std::size_t at, std::size_t& length) {
  const auto code = CodePointAt(text, at, length);
  return code && locale_platform::IsUnicodeWhiteSpace(*code);
}

// `text` without the Unicode white space (U+00A0, U+202F, ...) at its ends;
// trimming stops at a sequence that is not UTF-8.
std::string_view TrimUnicodeSpace(std::string_view text) {
  std::size_t length = 0;
  while (!text.empty() && IsSpaceAt(text, 0, length)) {
    text.remove_prefix(length);
  }
  while (!text.empty()) {
    // The last sequence starts at most three continuation bytes back.
    std::size_t start = text.size() - 1;
    while (start > 0 && text.size() - start < 4 &&
           (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) {
      --start;
    }
    if (!IsSpaceAt(text, start, length) || start + length != text.size()) {
      break;
    }
    text.remove_suffix(length);
  }
  return text;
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
  // The mark is what the ordinal adds to the plain number (of the number
  // without its sign, so that the text's own sign and digits stay).
  const std::int64_t magnitude = value < 0 ? -std::int64_t{value} : std::int64_t{value};
  std::string plain;
  std::string ordinal;
  if (!locale_platform::FormatWholeNumber(magnitude, language.locale, plain, ordinal)) {
    return text;
  }
  if (!ordinal.starts_with(plain)) {
    locale_platform::FormatWholeNumber(value, language.locale, plain, ordinal);
    return ordinal;
  }
  return text + ordinal.substr(plain.size());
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
  return locale_platform::FullDate(date, locale);
}

}  // namespace quorvel
