#include <unicode/datefmt.h>
#include <unicode/locid.h>
#include <unicode/numfmt.h>
#include <unicode/rbnf.h>
#include <unicode/timezone.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <memory>

#include "report/icu_data.h"
#include "report/locale_platform.h"

namespace quorvel::locale_platform {
namespace {

namespace chrono = std::chrono;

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
    UseBuiltInIcuData();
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

}  // namespace

bool IsUnicodeWhiteSpace(char32_t code) { return u_isUWhiteSpace(static_cast<UChar32>(code)); }

bool FormatWholeNumber(std::int64_t value, std::string_view locale, std::string& plain,
                       std::string& ordinal) {
  thread_local NumberForms forms;
  if (!forms.Use(locale)) {
    return false;
  }
  icu::UnicodeString ordinal_text;
  icu::UnicodeString plain_text;
  forms.ordinal->format(static_cast<int64_t>(value), ordinal_text);
  forms.plain->format(static_cast<int64_t>(value), plain_text);
  ordinal = Utf8(ordinal_text);
  plain = Utf8(plain_text);
  return true;
}

std::string FullDate(chrono::year_month_day date, std::string_view locale) {
  UseBuiltInIcuData();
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

}  // namespace quorvel::locale_platform
