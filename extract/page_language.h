// The language a results page is written in: the words of it that the
// extraction patterns look for, and the locale its dates and ordinals are
// written in. What the program knows of each language comes from the
// PAGE-LANGUAGES resource, built from the tables of resources/languages/.
#pragma once

#include <string>
#include <string_view>

namespace quorvel {

// The words one language's results pages use where English pages say "New
// PB!", "First Timer!", "age grade" and "... volunteers who made this event
// happen:". Each is matched as literal text.
struct PageWords {
  std::string language;             // "en", "de", ..., lower case
  std::string new_pb_note;          // the start of a new PB's note: "New PB"
  std::string first_timer_note;     // the start of a first timer's note: "First Timer"
  std::string age_grade_words;      // after the grade in the age cell: "age grade"
  std::string volunteers_sentence;  // the end of the thanks before the names
};

// A page's language, as the program reads and writes it.
struct PageLanguage {
  // The page's own language code, lower case ("de", "lt"); it may name a
  // language the program holds no table of.
  std::string code;
  // The words of the code's table, or the English ones without a table; their
  // `language` names the table (the report's language).
  PageWords words;
  // The locale of dates and ordinals: the table's language with the country
  // of the page's site ("en-GB", "en-US", "de-DE"), or of the table's first
  // site when the page's site is not known.
  std::string locale;
  // Whether the site writes its dates month first (en-US).
  bool month_first = false;
  // Whether placings are written as bare numbers, around which the report puts
  // its own counter word (Japanese "17位"), rather than with the locale's
  // ordinal mark (17th, 17., 1er).
  bool bare_ordinals = false;
};

// The language of `page`, whose event's home address is `home` (the "link"
// table's "home", e.g. "https://www.parkrun.com.de/kingsmead/"; empty when not
// known). The code is the primary subtag of <html lang="...">, lower case ("nb"
// for "no"); on a page without one, the language of the site `home` lies on;
// "en" otherwise. Its country is that of `home`'s site.
PageLanguage DetectPageLanguage(std::string_view page, std::string_view home);

// The language `code` on the site of `home` (see DetectPageLanguage).
PageLanguage LanguageOfCode(std::string_view code, std::string_view home = {});

// The words of `language` from the PAGE-LANGUAGES resource; the English
// words for a language it does not hold.
PageWords WordsOfLanguage(std::string_view language);

// `text` as a pattern that matches exactly that text: every character that
// has a meaning in a pattern is preceded by a backslash.
std::string LiteralPattern(std::string_view text);

}  // namespace quorvel
