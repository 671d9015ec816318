#include "extract/row_fields.h"

#include <algorithm>
#include <cstdio>
#include <initializer_list>

#include "extract/page_language.h"
#include "extract/regex_engine.h"
#include "util/strings.h"

namespace quorvel {
namespace {

// The engine of one fixed pattern, compiled once per thread: every results
// row runs each of them.
class CellPattern {
 public:
  CellPattern() = default;
  explicit CellPattern(std::string_view pattern) { engine_.SetPattern(pattern); }

  void SetPattern(std::string_view pattern) { engine_.SetPattern(pattern); }

  // Runs the pattern on `cell`; true when it matched with all `groups`
  // capturing groups, which `engine()` then holds.
  bool Match(std::string_view cell, int groups) {
    return engine_.Exec(cell) && engine_.GroupCount() == groups;
  }

  const RegexEngine& engine() const { return engine_; }

 private:
  RegexEngine engine_;
};

void Clear(std::initializer_list<std::string*> outputs) {
  for (std::string* output : outputs) {
    output->clear();
  }
}

// `text` as a browser shows it: no whitespace at either end, and one space
// for each run of whitespace inside (the line break and indentation of a
// name wrapped in the markup).
std::string ShownText(std::string_view text) {
  // ASCII whitespace: space, TAB, LF, VT, FF, CR.
  const auto is_space = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
  std::string shown;
  shown.reserve(text.size());
  bool space = false;  // whitespace since the last byte shown
  for (const char c : text) {
    if (is_space(c)) {
      space = !shown.empty();
      continue;
    }
    if (space) {
      shown += ' ';
      space = false;
    }
    shown += c;
  }
  return shown;
}

// The length of the blank that starts `text`, 0 when none: ASCII
// whitespace, a Unicode space (no-break, en, em, thin, ideographic, zero
// width and the like, in UTF-8), or a reference to one (&nbsp;, &#160;,
// &#xA0;, &ensp;, &emsp;, &thinsp;), which a browser shows as blank.
std::size_t BlankAt(std::string_view text) {
  if (text.empty()) {
    return 0;
  }
  const auto byte = [&](std::size_t i) {
    return i < text.size() ? static_cast<unsigned char>(text[i]) : 0u;
  };
  switch (byte(0)) {
    case ' ':
    case '\t':
    case '\n':
    case '\r':
    case '\f':
    case '\v':
      return 1;
    case 0xC2:
      return byte(1) == 0xA0 ? 2 : 0;
    case 0xE1:
      return byte(1) == 0x9A && byte(2) == 0x80 ? 3 : 0;
    case 0xE2:
      // U+2000..U+200B, U+2028, U+2029, U+202F, U+205F
      if (byte(1) == 0x80 &&
          (byte(2) <= 0x8B || byte(2) == 0xA8 || byte(2) == 0xA9 || byte(2) == 0xAF)) {
        return 3;
      }
      return byte(1) == 0x81 && byte(2) == 0x9F ? 3 : 0;
    case 0xE3:
      return byte(1) == 0x80 && byte(2) == 0x80 ? 3 : 0;
    case 0xEF:
      return byte(1) == 0xBB && byte(2) == 0xBF ? 3 : 0;
    case '&':
      for (const std::string_view reference :
           {"&nbsp;", "&#160;", "&#xa0;", "&ensp;", "&emsp;", "&thinsp;"}) {
        if (text.size() >= reference.size() &&
            AsciiLower(text.substr(0, reference.size())) == reference) {
          return reference.size();
        }
      }
      return 0;
    default:
      return 0;
  }
}

// The words of `text` as a browser shows them, one space between two: every
// run of blanks (see BlankAt) is one space, none at either end.
std::string ShownWords(std::string_view text) {
  std::string shown;
  bool space = false;
  for (std::size_t at = 0; at < text.size();) {
    if (const std::size_t blank = BlankAt(text.substr(at)); blank > 0) {
      space = !shown.empty();
      at += blank;
      continue;
    }
    if (space) {
      shown += ' ';
      space = false;
    }
    shown += text[at++];
  }
  return shown;
}

// The two age-cell patterns for one language's words, compiled again only
// when the words change (a page has one language).
struct AgePatterns {
  std::string words;
  CellPattern with_range;
  CellPattern single_age;
  bool ready = false;

  void Use(std::string_view age_grade_words) {
    if (ready && words == age_grade_words) {
      return;
    }
    words = age_grade_words;
    const std::string tail = " " + LiteralPattern(words) + ".*$";
    with_range.SetPattern("^([A-Z]{2}[0-9]{2}-[0-9]{2})([^-%]+%)" + tail);
    single_age.SetPattern("^([A-Z]{2}[0-9]{2})([^-%]+%)" + tail);
    ready = true;
  }
};

}  // namespace

bool ParseNameCell(std::string_view cell, std::string& name, std::string& run_count) {
  Clear({&name, &run_count});
  // Ann SMITH123 parkruns
  thread_local CellPattern pattern("^([^0-9]+)([0-9]+).*$");
  if (!pattern.Match(cell, 2)) {
    return false;
  }
  const RegexEngine& engine = pattern.engine();
  name = ShownText(engine.Group(1));
  run_count = engine.Group(2);
  return true;
}

bool ParseTimeCell(std::string_view cell, std::string& hours, std::string& minutes,
                   std::string& seconds, std::string& note) {
  Clear({&hours, &minutes, &seconds, &note});
  // 23:45New PB!   or   1:02:03First Timer!
  thread_local CellPattern pattern("^([0-9]{0,2}):?([0-9]{2}):([0-9]{2})(.*)$");
  if (!pattern.Match(cell, 4)) {
    return false;
  }
  const RegexEngine& engine = pattern.engine();
  hours = engine.Group(1);
  minutes = engine.Group(2);
  seconds = engine.Group(3);
  note = engine.Group(4);
  return true;
}

bool ParseAgeCell(std::string_view cell, std::string_view age_grade_words, std::string& category,
                  std::string& grade) {
  Clear({&category, &grade});
  // VM40-4465.43% age grade   or, for the youngest juniors,   JW1051.20% age grade
  thread_local AgePatterns patterns;
  patterns.Use(age_grade_words);
  const bool ranged = patterns.with_range.Match(cell, 2);
  if (!ranged && !patterns.single_age.Match(cell, 2)) {
    return false;
  }
  const RegexEngine& engine = (ranged ? patterns.with_range : patterns.single_age).engine();
  category = engine.Group(1);
  grade = engine.Group(2);
  return true;
}

bool ParseGenderCell(std::string_view cell, std::string& gender) {
  Clear({&gender});
  // Male29   or, in the 2026 layout, the word on a line of its own before the
  // place within the gender:   Male 1/33   A cell that shows as blank
  // (&nbsp;) has no word.
  const std::string shown = ShownWords(cell);
  const std::size_t end = shown.find_first_of(" 0123456789");
  gender = shown.substr(0, end);
  return !gender.empty();
}

bool ParseClubCell(std::string_view cell, std::string& club) {
  club = ShownWords(cell);
  return !club.empty();
}

std::string FormatTime(std::string_view hours, std::string_view minutes, std::string_view seconds) {
  std::string text;
  if (!hours.empty()) {
    text.append(hours).append(":");
  }
  text.append(minutes).append(":").append(seconds);
  return text;
}

std::string FormatTimeNumbers(int hours, int minutes, int seconds) {
  char minutes_text[16];
  char seconds_text[16];
  std::snprintf(minutes_text, sizeof minutes_text, "%.2d", minutes);
  std::snprintf(seconds_text, sizeof seconds_text, "%.2d", seconds);
  return FormatTime(hours > 0 ? std::to_string(hours) : "", minutes_text, seconds_text);
}

}  // namespace quorvel
