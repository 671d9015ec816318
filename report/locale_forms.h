// Placings and dates as the page's locale writes them, through ICU (natively)
// or the browser's Intl (WebAssembly) behind report/locale_platform.h.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "extract/page_language.h"

namespace quorvel {

// The finishing position `position` (a whole number as read, e.g. "17") as a
// placing of `language`: the text followed by the ordinal mark that ICU gives
// its locale ("17th", "17.", "1er", "17e", "1:a", "17:e", "17º"), or the bare
// text where the report writes its own counter word (Japanese). The text keeps
// its own form ("0042nd"). A locale that writes its mark in front of the
// number gets ICU's whole ordinal; a text that is no 32-bit whole number, or
// a locale ICU cannot format, the text unchanged.
std::string PlacingOrdinal(std::string_view position, const PageLanguage& language);

// The event date that `text` names, as the results pages write it. The
// candidates are the text read as day/month/year, month/day/year and
// year-month-day: three numbers separated by "/", "." or "-" (Unicode white
// space around the whole, U+00A0 and U+202F among it, is ignored), day and
// month of one or two digits, the year of four, or of two meaning 20yy. A year
// before 1583 gives no valid date: ICU would write its days in the Julian
// calendar, so the page's text is left as written. Of the valid dates, those
// on a Saturday are preferred; without one, 25 December and 1 January (the
// days of special events); of those still left, the one read in the site's
// order: month first when `month_first`, day first otherwise, year first
// last. Nothing when no reading gives a valid date.
std::optional<std::chrono::year_month_day> ReadEventDate(std::string_view text, bool month_first);

// "2024-04-06".
std::string IsoDate(std::chrono::year_month_day date);

// The full date in `locale` (a language tag such as "en-GB"), as ICU (or the
// browser) writes it: "Saturday, 7 December 2024", "Samstag, 28. Februar 2026",
// "2024年4月6日土曜日". Empty when ICU cannot format it, and for a date before
// 1583, which ICU would write in the Julian calendar. The process's default
// time zone is neither read nor changed.
std::string LongDate(std::chrono::year_month_day date, std::string_view locale);

}  // namespace quorvel
