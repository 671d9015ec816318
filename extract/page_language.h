// The language a results page is written in, and the words of it that the
// extraction patterns look for.
#pragma once

#include <string>
#include <string_view>

namespace quorvel {

// The words one language's results pages use where English pages say "New
// PB!", "First Timer!", "age grade" and "... volunteers who made this event
// happen:". Each is matched as literal text.
struct PageWords {
  std::string language;           // "en", "de", ..., lower case
  std::string new_pb_note;        // the start of a new PB's note: "New PB"
  std::string first_timer_note;   // the start of a first timer's note: "First Timer"
  std::string age_grade_words;    // after the grade in the age cell: "age grade"
  std::string volunteers_sentence;  // the end of the thanks before the names
};

// The language of `page`: the primary subtag of <html lang="...">, lower case
// ("nb" for "no"); on a page without one, the language of the PAGE-LANGUAGES
// resource whose site's domain the short link uses; "en" otherwise.
std::string DetectPageLanguage(std::string_view page);

// The words of `language` from the PAGE-LANGUAGES resource; the English
// words for a language it does not hold.
PageWords WordsOfLanguage(std::string_view language);

// `text` as a pattern that matches exactly that text: every character that
// has a meaning in a pattern is preceded by a backslash.
std::string LiteralPattern(std::string_view text);

}  // namespace quorvel
