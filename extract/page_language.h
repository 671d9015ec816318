// The language a results page is written in: the words of it that the
// extraction patterns look for, the locale its dates and ordinals are written
// in, and the report the program writes for it. What the program knows of
// each language is the table the build generates from resources/languages/.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace quorvel {

// How a language writes a finishing position in the report.
enum class PlacingForm {
  kOrdinalMark,  // with the locale's ordinal mark (17th, 17., 1er)
  kBareNumber,   // a bare number, around which the phrases put a counter word ("17位")
};

// One of a language's parkrun sites: a host and its country ("GB").
struct LanguageSite {
  std::string_view host;
  std::string_view country;
};

// One phrase of the built-in report: the skeleton's [[key]] and its text.
struct LanguagePhrase {
  std::string_view key;
  std::string_view text;
};

// The words of its results pages that the extraction looks for, as a table
// gives them.
struct LanguagePageWords {
  std::string_view new_pb_note;
  std::string_view first_timer_note;
  std::string_view age_grade_words;
  std::string_view volunteers_sentence;
  std::string_view report_writer_role;  // empty when the table does not know it
};

// One language table of resources/languages/, as the build expands it.
struct LanguageTable {
  std::string_view code;  // "en", "de", ..., lower case
  std::string_view name;  // its English name: "German"
  std::span<const LanguageSite> sites;
  // The countries whose sites write dates month first.
  std::span<const std::string_view> month_first;
  PlacingForm placing = PlacingForm::kOrdinalMark;
  LanguagePageWords words;
  // The phrases the table gives, in its order; the report takes the English
  // phrase for every other [[key]].
  std::span<const LanguagePhrase> phrases;
  // The built-in report template: the skeleton with every [[key]] filled.
  std::string_view report_template;
};

// Every language table, English among them; generated at build time.
std::span<const LanguageTable> LanguageTables();

// The words one language's results pages use where English pages say "New
// PB!", "First Timer!", "age grade", "... volunteers who made this event
// happen:" and "Run Report Writer". Each is matched as literal text.
struct PageWords {
  std::string language;             // "en", "de", ..., lower case
  std::string new_pb_note;          // the start of a new PB's note: "New PB"
  std::string first_timer_note;     // the start of a first timer's note: "First Timer"
  std::string age_grade_words;      // after the grade in the age cell: "age grade"
  std::string volunteers_sentence;  // the end of the thanks before the names
  // The volunteer role of the run report's writer ("Run Report Writer"),
  // as the volunteers table writes it; empty when not known.
  std::string report_writer_role;
};

// A page's language, as the program reads and writes it.
struct PageLanguage {
  // The page's own language code, lower case ("de", "lt"); it may name a
  // language the program holds no table of. When the page's words overrule
  // it, the code of the table they are of.
  std::string code;
  // The table of the code, or the English one without a table: the report's
  // language. Never null in a language made by the routines below.
  const LanguageTable* table = nullptr;
  // The words of `table`; their `language` is the table's code.
  PageWords words;
  // The locale of dates, ordinals and plural forms: the table's language
  // with the country of the page's site ("en-GB", "en-US", "de-DE"), or of
  // the table's first site when the page's site is not known.
  std::string locale;
  // Whether the site writes its dates month first (en-US).
  bool month_first = false;
  PlacingForm placing = PlacingForm::kOrdinalMark;
};

// The language of `page`, whose event's home address is `home` (the "link"
// table's "home", e.g. "https://www.parkrun.com.de/kingsmead/"; empty when not
// known). What the page claims comes first: the primary subtag of the
// document's <html lang="...">, lower case ("nb" for "no"), a tag inside an
// HTML comment not counting; on a page without one, the language of the site
// `home` lies on; "en" otherwise. Its country is that of `home`'s site.
// The page's own words then have the last say. A table's words count as found
// when the page holds them as plain text: each of its new-PB note, first-timer
// note and age-grade words as written, its volunteers sentence in any ASCII
// case (as the extraction matches them). The claimed language stays unless
// another table has more of its words found; the table with the most does
// (the first in LanguageTables() of those with as many), and the code is then
// that table's. `warning` (when given) is emptied, or, when the page's words
// overruled its lang attribute or its site, set to the line that says so:
//   Warning: the page says lang="en-GB" but its words are German; read as German.
//   Warning: the page is on parkrun.com.de, whose pages are in German, but its
//   words are English; read as English.
// (the second on one line; the attribute's value as written, cut short and with
// every byte that is no printable ASCII shown as "?"). Overruling the English of
// a page that claims nothing warns of nothing.
PageLanguage DetectPageLanguage(std::string_view page, std::string_view home,
                                std::string* warning = nullptr);

// The language `code` on the site of `home` (see DetectPageLanguage).
PageLanguage LanguageOfCode(std::string_view code, std::string_view home = {});

// `text` as a pattern that matches exactly that text: every character that
// has a meaning in a pattern is preceded by a backslash.
std::string LiteralPattern(std::string_view text);

}  // namespace quorvel
