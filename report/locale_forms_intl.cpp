#include <emscripten.h>

#include <cstdlib>
#include <cstring>
#include <memory>

#include "report/locale_platform.h"

namespace quorvel::locale_platform {
namespace {

namespace chrono = std::chrono;

// The JavaScript functions below return text as UTF-8 in memory of malloc,
// which the caller frees; null when Intl cannot format it.

// clang-format off
// The class is built without a backslash, which the macro's text would not
// keep.
EM_JS(int, IntlIsWhiteSpace, (int code), {
  var space = new RegExp("^[" + String.fromCharCode(92) + "p{White_Space}]$", "u");
  return space.test(String.fromCodePoint(code)) ? 1 : 0;
});

// "category:plain number" of `value` in `locale`: the ordinal plural category
// ("one", "few", "other", ...) and the number as Intl.NumberFormat writes it.
// The formatters of the last locale are kept: a page asks for many placings.
EM_JS(char*, IntlOrdinalCategoryAndNumber, (double value, const char* locale), {
  try {
    var tag = UTF8ToString(locale);
    var forms = Module["quorvelNumberForms"];
    if (!forms || forms.tag !== tag) {
      forms = Module["quorvelNumberForms"] = {
        tag: tag,
        plain: new Intl.NumberFormat(tag),
        rules: new Intl.PluralRules(tag, {type: "ordinal"})
      };
    }
    var text = forms.rules.select(value) + ":" + forms.plain.format(value);
    var size = lengthBytesUTF8(text) + 1;
    var out = _malloc(size);
    stringToUTF8(text, out, size);
    return out;
  } catch (error) {
    return 0;
  }
});

// The full date of the UTC time `millis` in `locale`.
EM_JS(char*, IntlFullDate, (double millis, const char* locale), {
  try {
    var text = new Intl.DateTimeFormat(UTF8ToString(locale), {dateStyle: "full", timeZone: "UTC"})
                   .format(new Date(millis));
    var size = lengthBytesUTF8(text) + 1;
    var out = _malloc(size);
    stringToUTF8(text, out, size);
    return out;
  } catch (error) {
    return 0;
  }
});
// clang-format on

// Takes the text the JavaScript side allocated.
std::string Taken(char* text) {
  const std::unique_ptr<char, decltype(&std::free)> owner(text, &std::free);
  return text == nullptr ? std::string() : std::string(text);
}

// The mark of `category` in the language of `locale` ("en" of "en-GB").
const char* MarkOf(std::string_view locale, std::string_view category) {
  const std::string_view language = locale.substr(0, locale.find('-'));
  for (const OrdinalMark* entry = kOrdinalMarks; entry->language != nullptr; ++entry) {
    if (language == entry->language && category == entry->category) {
      return entry->mark;
    }
  }
  return nullptr;
}

}  // namespace

bool IsUnicodeWhiteSpace(char32_t code) { return IntlIsWhiteSpace(static_cast<int>(code)) != 0; }

// Intl formats no ordinals: the number and its category come from Intl, the
// mark of that category from ICU's own, taken at build time.
bool FormatWholeNumber(std::int64_t value, std::string_view locale, std::string& plain,
                       std::string& ordinal) {
  const std::string tag(locale);
  char* answer = IntlOrdinalCategoryAndNumber(static_cast<double>(value), tag.c_str());
  if (answer == nullptr) {
    return false;
  }
  const std::string text = Taken(answer);
  const std::size_t colon = text.find(':');
  const char* mark = MarkOf(locale, std::string_view(text).substr(0, colon));
  if (colon == std::string::npos || mark == nullptr) {
    return false;
  }
  plain = text.substr(colon + 1);
  ordinal = plain + mark;
  return true;
}

std::string FullDate(chrono::year_month_day date, std::string_view locale) {
  const auto days = chrono::sys_days(date).time_since_epoch().count();
  const std::string tag(locale);
  return Taken(IntlFullDate(static_cast<double>(days) * 86'400'000.0, tag.c_str()));
}

}  // namespace quorvel::locale_platform
